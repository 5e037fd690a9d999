// The shared window script of the editor window. The build bundles this module and
// what it imports into one script, headed by the token line, whose single global,
// `Base`, holds exactly the members exported here.
export { $, api } from "./api.js";
export { keepAlive } from "./alive.js";
