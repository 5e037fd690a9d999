import { token } from "./token.js";
import { SHELL } from "../core/texts.js";

export function $(id) { return document.getElementById(id); }

// A longer JSON text goes to fetch as a Blob: the browser hands that to the
// network for a part of what the same text costs the page's thread as a
// string (a quiz's draft, a picture).
const LONG_BODY = 8192;

// One call to the process: GET without a body, POST with its JSON text, or
// with a Blob as it stands (a picture's bytes); the token goes with every
// call. Rejects with an Error whose message is the text to show the user.
export async function api(path, body) {
  const raw = typeof Blob === "function" && body instanceof Blob;
  const init = { method: body === undefined ? "GET" : "POST",
    headers: { "X-Token": token(), "Content-Type": raw ? body.type || "application/octet-stream" : "application/json" } };
  if (raw) {
    init.body = body;
  } else if (body !== undefined) {
    const text = JSON.stringify(body);
    init.body = text.length > LONG_BODY ? new Blob([text], { type: "application/json" }) : text;
  }
  let res;
  try {
    res = await fetch(path, init);
  } catch (e) {
    throw new Error(SHELL.noAnswer);
  }
  let data = {};
  try {
    data = JSON.parse(await res.text());
  } catch (e) {
    data = {};
  }
  if (!res.ok) {
    const text = data && typeof data.error === "string" ? data.error : "";
    throw new Error(text !== "" ? text : SHELL.failed);
  }
  return data;
}

// A call whose failure nobody needs to hear about (links, acceptance, dismissals).
export function quietly(path, body) {
  api(path, body).catch(() => {});
}
