// Figures of the host process, not a test: time from exec to the first answer
// of "/", resident memory when idle, "/" latency for one keep-alive client, and
// throughput with the server's CPU time for 50 concurrent keep-alive clients.
// Run: node bench/host_bench.mjs   (ZELFIRA_BIN picks the program; default build/zelfira)
// The clients are raw sockets that only count the bytes of each answer, so the
// client's own parsing stays out of the figures as far as it can.
// ZELFIRA_COMPARE=path:path compares builds instead (for example one from
// before a change): every program runs at once with its 50 clients, and the
// load goes to each in turn for a second, ROUNDS times (20), so a machine that
// gets busier or quieter during the run affects all alike. It gives each
// program's CPU time per 1,000 answers of "/" (over the whole run, and the
// median and least of its slices: other work only ever adds to a slice) and
// its "/" latency.
// The clients ask with the Accept-Encoding header Chromium sends, so a program
// that compresses "/" sends them its gzip copy (each program is first asked
// until it sends the copy, when it says it has one: Vary: Accept-Encoding);
// ZELFIRA_PLAIN=1 sends no Accept-Encoding, for comparison.
import { spawn } from 'node:child_process';
import { rmSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import net from 'node:net';
import { performance } from 'node:perf_hooks';
import { BIN, freePort, sleep } from '../tests/process/harness.mjs';
import { environment } from './environment.mjs';

const STARTS = 20;
const ONE_CLIENT_REQUESTS = 5000;
const CLIENTS = 50;
const LOAD_SECONDS = 6;
const TICK_MS = 1000 / 100; // clock ticks of /proc/PID/stat (USER_HZ, 100 on Linux)
const ACCEPT = process.env.ZELFIRA_PLAIN ? '' : 'Accept-Encoding: gzip, deflate, br, zstd\r\n';

// A keep-alive client on one raw socket: GET path, resolve when the whole
// answer (by its Content-Length) is in.
class Client {
  constructor(port) {
    this.port = port;
    this.request = Buffer.from(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${ACCEPT}\r\n`);
  }
  connect() {
    return new Promise((resolve, reject) => {
      this.socket = net.connect(this.port, '127.0.0.1', resolve);
      this.socket.setNoDelay(true);
      this.socket.once('error', reject);
      this.socket.on('data', (c) => this.onData(c));
    });
  }
  get() {
    return new Promise((resolve, reject) => {
      this.head = null;
      this.need = -1;
      this.got = 0;
      this.done = resolve;
      this.fail = reject;
      this.socket.write(this.request);
    });
  }
  onData(chunk) {
    if (this.need < 0) {
      this.head = this.head ? Buffer.concat([this.head, chunk]) : chunk;
      const end = this.head.indexOf('\r\n\r\n');
      if (end < 0) return;
      const text = this.head.subarray(0, end).toString('latin1');
      this.status = Number(text.slice(9, 12));
      this.gzip = /\r\ncontent-encoding: *gzip/i.test(text);
      this.varies = /\r\nvary: *accept-encoding/i.test(text);
      const m = /\r\ncontent-length: *(\d+)/i.exec(text);
      if (!m) return this.fail(new Error('no Content-Length: ' + text));
      this.need = Number(m[1]);
      this.got = this.head.length - end - 4;
      this.head = null;
    } else {
      this.got += chunk.length;
    }
    if (this.got >= this.need) {
      const size = this.need;
      this.need = -1;
      if (this.status !== 200) this.fail(new Error('status ' + this.status));
      else this.done(size);
    }
  }
  close() { this.socket.destroy(); }
}

function cpuTicks(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(f[11]) + Number(f[12]); // utime + stime (fields 14 and 15)
}

function procStatus(pid, key) {
  const m = new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : NaN;
}

// Time the process has spent on a CPU so far, in ms: the sum over its threads
// alive now (/proc/PID/schedstat alone is the main thread's). A thread that
// has ended is not counted, so it is read while the connection that asked is
// still open.
function onCpuMs(pid) {
  try {
    let ns = 0;
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      ns += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    }
    return ns / 1e6;
  } catch {
    return NaN;
  }
}

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
const fmt = (ms) => (ms < 1 ? ms.toFixed(3) : ms.toFixed(1)) + ' ms';

// Starts the program and polls "/" (a fresh connection per try) until it
// answers 200; gives the time from just before exec.
async function start() {
  const { home, env } = environment();
  env.ZELFIRA_PORT = String(await freePort());
  const port = Number(env.ZELFIRA_PORT);
  const t0 = performance.now();
  const child = spawn(BIN, [], { env, stdio: 'ignore' });
  let ended = false;
  child.on('exit', () => (ended = true));
  for (;;) {
    if (ended) throw new Error('the program ended before answering');
    try {
      const c = new Client(port);
      await c.connect();
      await c.get();
      const took = performance.now() - t0;
      const cpu = onCpuMs(child.pid);
      c.close();
      return { child, port, home, took, cpu };
    } catch {
      await sleep(1); // not a busy loop: the program needs the CPU more than the poller
    }
  }
}

// Asks "/" on one connection until the answer is the one the clients will
// get from now on: the gzip copy, when the program has one to make (it says
// so by Vary: Accept-Encoding) and the clients take it. Gives that answer's
// body size and whether it is compressed.
async function settle(port) {
  const c = new Client(port);
  await c.connect();
  try {
    for (let i = 0; ; i++) {
      const size = await c.get();
      if (c.gzip || !c.varies || !ACCEPT) return { size, gzip: c.gzip };
      if (i >= 10000) throw new Error('the program never sent its gzip copy of "/"');
      await sleep(1);
    }
  } finally {
    c.close();
  }
}

async function stop({ child, home }) {
  if (child.exitCode === null) {
    child.kill('SIGKILL');
    await new Promise((r) => child.once('exit', r));
  }
  rmSync(home, { recursive: true, force: true });
}

// Interleaved comparison of programs (ZELFIRA_COMPARE): CPU per 1,000 answers
// under the 50-client load, and one client's latency, slice by slice.
async function compare(programs) {
  const rounds = Number(process.env.ROUNDS || 20);
  const apps = [];
  for (const bin of programs) {
    const { home, env } = environment();
    const port = await freePort();
    env.ZELFIRA_PORT = String(port);
    const child = spawn(bin, [], { env, stdio: 'ignore' });
    for (;;) {
      try {
        const c = new Client(port);
        await c.connect();
        await c.get();
        c.close();
        break;
      } catch {
        if (child.exitCode !== null) throw new Error(`${bin} ended before answering`);
        await sleep(5);
      }
    }
    const page = await settle(port);
    const clients = Array.from({ length: CLIENTS }, () => new Client(port));
    await Promise.all(clients.map(async (c) => { await c.connect(); await c.get(); }));
    const one = new Client(port);
    await one.connect();
    apps.push({ bin, home, child, clients, one, page, cpuMs: 0, answers: 0, slices: [], lat: [] });
  }
  for (let r = 0; r < rounds; r++) {
    for (const a of r % 2 ? [...apps].reverse() : apps) {
      let answers = 0;
      let running = true;
      const cpu0 = cpuTicks(a.child.pid);
      const loops = a.clients.map(async (c) => {
        while (running) {
          await c.get();
          answers++;
        }
      });
      await sleep(1000);
      running = false;
      await Promise.all(loops);
      const cpuMs = (cpuTicks(a.child.pid) - cpu0) * TICK_MS;
      a.cpuMs += cpuMs;
      a.answers += answers;
      a.slices.push(cpuMs / (answers / 1000));
      for (let i = 0; i < 200; i++) {
        const t = performance.now();
        await a.one.get();
        a.lat.push(performance.now() - t);
      }
    }
  }
  for (const a of apps) {
    a.slices.sort((x, y) => x - y);
    a.lat.sort((x, y) => x - y);
    console.log(`${a.bin}: "/" sent as ${(a.page.size / 1024).toFixed(1)} KiB${a.page.gzip ? ' (gzip)' : ''}; server CPU ${(a.cpuMs / (a.answers / 1000)).toFixed(1)} ms per 1,000 answers of "/" ` +
      `(slices of a second: median ${pct(a.slices, 50).toFixed(1)}, least ${a.slices[0].toFixed(1)}; ${a.answers} answers in ${rounds} s); ` +
      `one client: p50 ${fmt(pct(a.lat, 50))}, p99 ${fmt(pct(a.lat, 99))}`);
    for (const c of a.clients) c.close();
    a.one.close();
    await stop(a);
  }
}

if (process.env.ZELFIRA_COMPARE) {
  console.log(`load average before: ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
  await compare([BIN, ...process.env.ZELFIRA_COMPARE.split(':').filter(Boolean)]);
  process.exit(0);
}

console.log(`program: ${BIN}; clients ${ACCEPT ? 'take gzip' : 'send no Accept-Encoding (ZELFIRA_PLAIN)'}`);
console.log(`load average before: ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')} on ${(await import('node:os')).availableParallelism()} CPUs`);

// 1. exec → first 200 of "/"
const starts = [];
const startCpu = [];
for (let i = 0; i < STARTS; i++) {
  const s = await start();
  starts.push(s.took);
  startCpu.push(s.cpu);
  await stop(s);
}
starts.sort((a, b) => a - b);
startCpu.sort((a, b) => a - b);
console.log(`start → first "/" answer (${STARTS} starts): median ${fmt(pct(starts, 50))}, min ${fmt(starts[0])}, max ${fmt(starts.at(-1))}   [target ≤ 20 ms]`);
console.log(`  the program's own CPU time until then (schedstat): median ${fmt(pct(startCpu, 50))}, min ${fmt(startCpu[0])}`);

const app = await start();
const pid = app.child.pid;
try {
  const page = await settle(app.port);
  // 2. idle memory
  await sleep(2000);
  const mib = (key) => (procStatus(pid, key) / 1024).toFixed(1) + ' MiB';
  console.log(`idle resident memory after 2 s: VmRSS ${mib('VmRSS')} (anonymous ${mib('RssAnon')}, files ${mib('RssFile')}, ` +
    `VmHWM ${mib('VmHWM')}, ${procStatus(pid, 'Threads')} threads)   [target ≤ 10 MiB]`);

  // 3. one keep-alive client
  const one = new Client(app.port);
  await one.connect();
  let size = 0;
  for (let i = 0; i < 300; i++) size = await one.get(); // warm-up
  const lat = [];
  for (let i = 0; i < ONE_CLIENT_REQUESTS; i++) {
    const t = performance.now();
    await one.get();
    lat.push(performance.now() - t);
  }
  one.close();
  lat.sort((a, b) => a - b);
  console.log(`"/" is sent as ${(size / 1024).toFixed(1)} KiB${page.gzip ? ' (gzip)' : ''}`);
  console.log(`one keep-alive client, ${ONE_CLIENT_REQUESTS} requests of "/": p50 ${fmt(pct(lat, 50))}, p99 ${fmt(pct(lat, 99))}, ` +
    `max ${fmt(lat.at(-1))}   [target p50 ≤ 0.5 ms]`);

  // 4. 50 concurrent keep-alive clients
  const tc = performance.now();
  const clients = Array.from({ length: CLIENTS }, () => new Client(app.port));
  await Promise.all(clients.map(async (c) => { await c.connect(); await c.get(); }));
  const connectMs = performance.now() - tc;
  let answers = 0;
  let running = true;
  const cpu0 = cpuTicks(pid);
  const t0 = performance.now();
  const loops = clients.map(async (c) => {
    while (running) {
      await c.get();
      answers++;
    }
  });
  await sleep(LOAD_SECONDS * 1000);
  running = false;
  await Promise.all(loops);
  const seconds = (performance.now() - t0) / 1000;
  const cpuMs = (cpuTicks(pid) - cpu0) * TICK_MS;
  for (const c of clients) c.close();
  console.log(`${CLIENTS} keep-alive clients for ${seconds.toFixed(1)} s: ${Math.round(answers / seconds)} answers/s, ` +
    `server CPU ${(cpuMs / (answers / 1000)).toFixed(1)} ms per 1,000 answers (${(size * answers / seconds / 1024 / 1024).toFixed(0)} MiB/s); ` +
    `opening the ${CLIENTS} connections with one request each took ${fmt(connectMs)}`);
} finally {
  await stop(app);
}
