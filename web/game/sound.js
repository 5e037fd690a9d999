// Sounds made in code: each tone is one oscillator through one gain. The audio
// context is made ahead in idle time once the board is up, or else on the
// first sound played, with the sound on; any failure of the audio system is
// ignored, and the game goes on silent.

// Each tone: frequency (Hz), length (s), wave, peak volume, start offset (s).
export const SFX = {
  open: [[523, 0.12, "triangle", 0.18, 0], [784, 0.18, "triangle", 0.18, 0.1]],
  tick: [[1200, 0.05, "square", 0.06, 0]],
  out: [[220, 0.5, "sawtooth", 0.16, 0], [165, 0.6, "sawtooth", 0.14, 0.15]],
  right: [523, 659, 784, 1047].map((f, i) => [f, 0.22, "triangle", 0.2, i * 0.09]),
  wrong: [[200, 0.35, "square", 0.12, 0], [150, 0.45, "square", 0.1, 0.12]],
  buzz: [[880, 0.14, "square", 0.16, 0], [1320, 0.26, "square", 0.15, 0.09]],
  double: [392, 523, 659, 784, 1047, 1319].map((f, i) => [f, 0.3, "triangle", 0.18, i * 0.08]),
  fanfare: [[523, 0], [523, 0.15], [523, 0.3], [659, 0.45], [784, 0.75], [659, 1.0], [784, 1.15], [1047, 1.35]]
    .map(([f, at], i, all) => [f, i === all.length - 1 ? 0.8 : 0.2, "triangle", 0.22, at]),
};

let ctx = null;
let on = true;

export const soundOn = () => on;

export function setSound(value) {
  on = value;
}

function context() {
  if (!ctx) {
    const Ctx = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Ctx) return null;
    ctx = new Ctx();
  }
  // A context made before the page was touched starts suspended.
  if (ctx.state === "suspended") ctx.resume().catch(() => {});
  return ctx;
}

// Makes the audio context in the next idle moment, with the sound on: opening
// the system's audio can take a fifth of a second, which the first question
// would otherwise wait for.
export function prepare() {
  if (!on || ctx) return;
  const run = () => {
    if (!on || ctx) return;
    try {
      context();
    } catch (e) {
      // made again, or not, by the first sound
    }
  };
  if (typeof requestIdleCallback === "function") requestIdleCallback(run, { timeout: 2000 });
  else setTimeout(run, 0);
}

export function tone(freq, dur, type = "sine", vol = 0.2, when = 0) {
  if (!on) return;
  try {
    const audio = context();
    if (!audio) return;
    const start = audio.currentTime + when;
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = type;
    osc.frequency.value = freq;
    gain.gain.setValueAtTime(0.0001, start);
    gain.gain.exponentialRampToValueAtTime(vol, start + 0.02);
    gain.gain.exponentialRampToValueAtTime(0.0001, start + dur);
    osc.connect(gain);
    gain.connect(audio.destination);
    osc.start(start);
    osc.stop(start + dur + 0.05);
  } catch (e) {
    // no sound, no harm
  }
}

export function sfx(name) {
  for (const [freq, dur, type, vol, when] of SFX[name]) tone(freq, dur, type, vol, when);
}
