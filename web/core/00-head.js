// The quiz core shared by every page (editor, game, kit). The files of this
// folder are joined in name order into one script; this file opens the function
// that builds the single global `Core`, and the last file returns it. Later files
// add their members to `Core` and may use the private helpers of earlier ones.
var Core = (function () {
  "use strict";
  const Core = {};

