// Start-up and idle memory of the program beside a floor, in one run: a
// minimal static C server (bench/baseline_server.c) that answers one request
// with a page as long as the program's "/" (and, for information, with 6
// bytes), and optionally other builds of the program (ZELFIRA_COMPARE, paths separated
// by ":", for example a build from before a change). Starts are interleaved,
// so a machine that gets busier or quieter during the run affects all alike.
// Run: node bench/startup_bench.mjs   (ZELFIRA_BIN picks the program; default build/zelfira)
// Targets: exec to the first answer of "/" at most twice the floor; idle
// resident memory at most 4 MiB.
import { spawn, execFileSync } from 'node:child_process';
import { rmSync, readFileSync, statSync, existsSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join, dirname } from 'node:path';
import net from 'node:net';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { BIN, freePort, sleep } from '../tests/process/harness.mjs';
import { environment } from './environment.mjs';

const ROUNDS = Number(process.env.ROUNDS || 30);
const here = dirname(fileURLToPath(import.meta.url));

// The floor, built next to the program when missing or older than its source.
function baseline() {
  const src = join(here, 'baseline_server.c');
  const out = join(dirname(BIN), 'baseline_server');
  if (!existsSync(out) || statSync(out).mtimeMs < statSync(src).mtimeMs) {
    execFileSync('cc', ['-O2', '-static', '-o', out, src], { stdio: 'inherit' });
  }
  return out;
}

// One GET of "/" on a fresh connection; resolves the status (and the body's
// length) when the whole answer is in, rejects when the connection is refused.
function getRoot(port) {
  return new Promise((resolve, reject) => {
    const s = net.connect(port, '127.0.0.1');
    s.setNoDelay(true);
    let head = Buffer.alloc(0);
    let need = -1;
    let got = 0;
    let status = 0;
    s.once('error', reject);
    s.on('connect', () => s.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`));
    s.on('data', (c) => {
      if (need < 0) {
        head = Buffer.concat([head, c]);
        const end = head.indexOf('\r\n\r\n');
        if (end < 0) return;
        const text = head.subarray(0, end).toString('latin1');
        status = Number(text.slice(9, 12));
        need = Number(/\r\ncontent-length: *(\d+)/i.exec(text)?.[1] ?? 0);
        got = head.length - end - 4;
      } else {
        got += c.length;
      }
      if (got >= need) {
        s.destroy();
        resolve({ status, length: need });
      }
    });
  });
}

async function start(bin, extraEnv = {}) {
  const { home, env } = environment();
  Object.assign(env, extraEnv);
  const port = await freePort();
  env.ZELFIRA_PORT = String(port);
  const t0 = performance.now();
  const child = spawn(bin, [], { env, stdio: 'ignore' });
  let ended = false;
  child.on('exit', () => (ended = true));
  for (;;) {
    if (ended) throw new Error(`${bin} ended before answering`);
    try {
      const { status, length } = await getRoot(port);
      if (status !== 200) throw new Error(`${bin}: status ${status}`);
      return { child, home, took: performance.now() - t0, length };
    } catch (e) {
      if (String(e.message).includes('status')) throw e;
      await sleep(0.5);
    }
  }
}

async function stop({ child, home }) {
  if (child.exitCode === null) {
    child.kill('SIGKILL');
    await new Promise((r) => child.once('exit', r));
  }
  rmSync(home, { recursive: true, force: true });
}

function status(pid) {
  const text = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(text)?.[1] ?? NaN);
  return { rss: kib('VmRSS'), anon: kib('RssAnon'), file: kib('RssFile'), hwm: kib('VmHWM'), threads: kib('Threads') };
}

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
const mib = (k) => (k / 1024).toFixed(2) + ' MiB';

const floorBin = baseline();
const probe = await start(BIN);
await stop(probe);
const programs = [
  ['floor (static C)', floorBin, { BASELINE_BYTES: String(probe.length) }],
  ['program', BIN, {}],
  ['floor, 6 bytes', floorBin, { BASELINE_BYTES: '6' }],
];
for (const other of (process.env.ZELFIRA_COMPARE || '').split(':').filter(Boolean)) programs.push([other, other, {}]);

console.log(`program: ${BIN}; "/" is ${probe.length} bytes, and so is the floor's page`);
console.log(`load average before: ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')} on ${availableParallelism()} CPUs; ${ROUNDS} rounds`);
const times = programs.map(() => []);
for (let i = 0; i < ROUNDS; i++) {
  for (const [k, [, bin, extra]] of programs.entries()) {
    const s = await start(bin, extra);
    times[k].push(s.took);
    await stop(s);
  }
}
const floor = [...times[0]].sort((a, b) => a - b);
for (const [k, [name, bin, extra]] of programs.entries()) {
  const t = times[k].sort((a, b) => a - b);
  const s = await start(bin, extra);
  await sleep(2000);
  const m = status(s.child.pid);
  await stop(s);
  const ratio = pct(t, 50) / pct(floor, 50);
  console.log(`${name.padEnd(18)} exec → first "/" answer: median ${pct(t, 50).toFixed(2)} ms, min ${t[0].toFixed(2)} ms, ` +
    `p90 ${pct(t, 90).toFixed(2)} ms (${ratio.toFixed(2)}× the floor)${k === 1 ? '   [target ≤ 2×]' : ''}`);
  console.log(`${''.padEnd(18)} idle after 2 s: VmRSS ${mib(m.rss)} (anonymous ${mib(m.anon)}, files ${mib(m.file)}), ` +
    `VmHWM ${mib(m.hwm)}, ${m.threads} threads${k === 1 ? '   [target ≤ 4 MiB]' : ''}`);
}
