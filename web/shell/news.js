import { $, api, quietly } from "./api.js";
import { toast } from "./toast.js";
import { SHELL } from "../core/texts.js";

// The last record of the site channel; its announcements are consumed from the
// front as the user dismisses them.
let news = null;

function goldButton(text, run) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "btn btn--gold";
  b.textContent = text;
  b.addEventListener("click", run);
  return b;
}

// The announcement bar: the first announcement not yet dismissed, or nothing.
export function showAd() {
  const bar = $("news");
  if (!bar) return;
  if (!news || !Array.isArray(news.ads) || news.ads.length === 0) {
    bar.hidden = true;
    return;
  }
  const ad = news.ads[0];
  bar.textContent = "";
  const icon = document.createElement("span");
  icon.textContent = "📣";
  icon.style.fontSize = "22px";
  icon.setAttribute("aria-hidden", "true");
  const p = document.createElement("p");
  if (ad.title) {
    const b = document.createElement("b");
    b.textContent = ad.title;
    p.append(b, " ");
  }
  p.append(ad.text ? String(ad.text) : "");
  bar.append(icon, p);
  if (ad.link) bar.append(goldButton(ad.label ? ad.label : SHELL.details, () => quietly("/api/link", { url: ad.link })));
  const x = document.createElement("button");
  x.type = "button";
  x.className = "x";
  x.textContent = "×";
  x.setAttribute("aria-label", SHELL.closeAd);
  x.addEventListener("click", () => {
    quietly("/api/adseen", { id: ad.id });
    if (news.ads[0] === ad) news.ads.shift();
    showAd();
  });
  bar.append(x);
  bar.hidden = false;
}

// Asks the site channel for a newer version and announcements. A loud check
// (the about dialog's button) reports in the dialog; a quiet one only speaks
// up when there is a newer version.
export function checkUpdates(quiet) {
  const out = $("updText");
  if (!quiet) {
    out.textContent = SHELL.checking;
    out.hidden = false;
  }
  return api("/api/news").then((n) => {
    news = n;
    if (!quiet) {
      if (n.error === true) out.textContent = SHELL.checkFailedOffline;
      else if (n.newer === true) out.textContent = SHELL.newVersion(n.latest, n.notes);
      else out.textContent = SHELL.newest;
    }
    if (n.newer === true) {
      const download = () => quietly("/api/link", { url: n.url });
      if (quiet) {
        toast(SHELL.newVersionToast(n.latest), [{ label: SHELL.download, run: download }]);
      } else {
        out.append(document.createElement("br"), goldButton(SHELL.downloadNew, download));
      }
    }
    showAd();
  }, () => {
    if (!quiet) out.textContent = SHELL.checkFailed;
  });
}
