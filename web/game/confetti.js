// Confetti over the end screen: 180 pieces drawn on a canvas that lets clicks
// through, for at most five seconds and only while `stillOn()` holds. A new
// start takes over the canvas from a run still going.

const PIECES = 180;
const LASTS = 5000;
let run = 0;

export function confetti(colors, stillOn) {
  const canvas = document.getElementById("confetti");
  let g = null;
  try {
    g = canvas.getContext("2d");
  } catch (e) {
    g = null;
  }
  if (!g) return;
  const mine = ++run;
  const W = innerWidth;
  const H = innerHeight;
  canvas.width = W;
  canvas.height = H;
  canvas.hidden = false;
  const pieces = [];
  for (let i = 0; i < PIECES; i++) {
    pieces.push({
      x: Math.random() * W, y: -20 - Math.random() * 0.6 * H,
      vx: (Math.random() - 0.5) * 3, vy: 2 + Math.random() * 4,
      r: 4 + Math.random() * 6, a: Math.random() * 6, spin: (Math.random() - 0.5) * 0.3,
      color: colors[i % colors.length],
    });
  }
  const t0 = performance.now();
  const frame = () => {
    if (run !== mine) return;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, W, H);
    if (performance.now() - t0 >= LASTS || !stillOn()) {
      canvas.hidden = true;
      return;
    }
    for (const p of pieces) {
      p.x += p.vx;
      p.y += p.vy;
      p.a += p.spin;
      const c = Math.cos(p.a);
      const s = Math.sin(p.a);
      g.setTransform(c, s, -s, c, p.x, p.y);
      g.fillStyle = p.color;
      g.fillRect(-p.r / 2, -p.r / 4, p.r, p.r / 2);
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}
