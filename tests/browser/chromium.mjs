// Debian's Chromium as every browser suite and benchmark launches it: headless,
// as root (no sandbox), and quiet (no network of its own, no updates, no sync).
// Each new window of a headless Chromium also loads the address bar's popup
// as a page of its own, which costs more processor time than the test's page;
// these windows have no address bar to show it, so it is switched off.
import { chromium } from 'playwright-core';

export const CHROMIUM = '/usr/bin/chromium';
// Playwright turns these features off with a --disable-features switch of its
// own, and Chromium reads only the last such switch: ours repeats them, so
// that adding the popup's does not turn them back on (the suite "smoke"
// checks that it still holds every one Playwright names).
const PLAYWRIGHT_OFF = ['AvoidUnnecessaryBeforeUnloadCheckSync', 'DestroyProfileOnBrowserClose', 'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable', 'LensOverlay', 'MediaRouter', 'PaintHolding', 'SuppressFullscreenFromUnfocusedView',
  'ThirdPartyStoragePartitioning', 'AvoidCorsURLLoaderRestartOnRedirect', 'TcpPortRandomizationWin', 'OptimizationHints',
  'NetworkTimeServiceQuerying', 'AimEnabled', 'PreconnectToSearch', 'msForceBrowserSignIn',
  'msEdgeUpdateLaunchServicesPreferredVersion'];
const POPUP = ['WebUIOmniboxPopup', 'WebUIOmniboxAimPopup', 'WebUIOmniboxFullPopup'];
export const ARGS = ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-gpu', `--disable-features=${[...PLAYWRIGHT_OFF, ...POPUP].join(',')}`];

export const launch = (args = []) => chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...ARGS, ...args] });
