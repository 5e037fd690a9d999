import { token } from "./token.js";

export function $(id) { return document.getElementById(id); }

// One call to the process, with the token.
export function api(path, body) {
  const init = { method: body === undefined ? "GET" : "POST",
    headers: { "X-Token": token(), "Content-Type": "application/json" } };
  if (body !== undefined) init.body = JSON.stringify(body);
  return fetch(path, init).then((res) => res.text().then((text) => {
    let data = {};
    try { data = JSON.parse(text); } catch (e) { data = {}; }
    if (!res.ok) throw new Error(data && data.error ? data.error : "error");
    return data;
  }));
}
