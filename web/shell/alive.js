// The process counts open windows by these requests and ends when they stop.
export function keepAlive() {
  setInterval(() => { fetch("/alive").catch(() => {}); }, 5000);
}
