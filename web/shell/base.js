var TOKEN = "__TOKEN__";
var Base = (function () {
  'use strict';
  function $(id) { return document.getElementById(id); }

  // One call to the process, with the token.
  function api(path, body) {
    var init = { method: body === undefined ? 'GET' : 'POST',
      headers: { 'X-Token': TOKEN, 'Content-Type': 'application/json' } };
    if (body !== undefined) init.body = JSON.stringify(body);
    return fetch(path, init).then(function (res) {
      return res.text().then(function (text) {
        var data = {};
        try { data = JSON.parse(text); } catch (e) { data = {}; }
        if (!res.ok) throw new Error(data && data.error ? data.error : 'error');
        return data;
      });
    });
  }

  // The process counts open windows by these requests.
  function keepAlive() {
    setInterval(function () { fetch('/alive').catch(function () {}); }, 5000);
  }

  return { $: $, api: api, keepAlive: keepAlive };
})();
