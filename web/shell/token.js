// The token of this run: the shared window script opens with the line
// var TOKEN = "__TOKEN__"; and the process fills in the token when it serves the page.
export function token() {
  return globalThis.TOKEN;
}
