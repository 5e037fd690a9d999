// The maker's site home address, a build setting: the build puts its own value in
// place of ZELFIRA_SITE_HOME; the sources read as the default.
/* global ZELFIRA_SITE_HOME */
export const SITE_HOME = typeof ZELFIRA_SITE_HOME === "string" ? ZELFIRA_SITE_HOME : "https://velmora.co.il/";

// The host of an address, without scheme, port or path.
export function hostOf(url) {
  return String(url).replace(/^[a-z]+:\/\//i, "").replace(/[:/?#].*$/s, "");
}
