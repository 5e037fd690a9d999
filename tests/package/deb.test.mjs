// The Debian package as the test command builds it (cmake --workflow --preset
// deb): Debian's own checks, its fields and file list, the desktop entry, the
// AppStream data and the quiz file type, and the program unpacked from it,
// which starts, serves its page and opens a quiz file given as its desktop
// entry gives it.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const SOURCE = process.env.ZELFIRA_SOURCE ?? process.cwd();
const DEB = process.env.ZELFIRA_DEB_FILE ?? join(SOURCE, 'build', 'deb', 'zelfira_1.0.0_amd64.deb');
const ID = 'il.co.velmora.zelfira';
const SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];

const run = (cmd, args) => spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
const field = (name) => execFileSync('dpkg-deb', ['-f', DEB, name], { encoding: 'utf8' }).trim();

let root;
before(() => {
  assert.ok(existsSync(DEB), `${DEB}: the package was not built`);
  root = mkdtempSync(join(tmpdir(), 'zelfira-deb-'));
  execFileSync('dpkg', ['-x', DEB, root]);
});
after(() => rmSync(root, { recursive: true, force: true }));

describe('the Debian package', () => {
  it('lintian finds no error and no warning', () => {
    const r = run('lintian', ['--fail-on', 'error,warning', '--no-tag-display-limit', DEB]);
    const tags = r.stdout.split('\n').filter((l) => /^[EW]: /.test(l));
    assert.deepEqual(tags, []);
    assert.equal(r.status, 0, r.stdout + r.stderr);
  });

  it('names itself, what it needs and what it recommends, and runs no script of its own', () => {
    assert.equal(field('Package'), 'zelfira');
    assert.equal(field('Version'), '1.0.0');
    assert.equal(field('Architecture'), 'amd64');
    assert.equal(field('Section'), 'education');
    const depends = field('Depends').split(/,\s*/).map((d) => d.split(' ')[0]);
    for (const d of ['libc6', 'zlib1g', 'libnettle8', 'libcurl4', 'xdg-utils']) assert.ok(depends.includes(d), `Depends: ${field('Depends')}`);
    assert.equal(field('Recommends'), 'chromium | microsoft-edge-stable | google-chrome-stable, ca-certificates');
    // No maintainer scripts: removing the package leaves every home folder alone.
    const members = execFileSync('dpkg-deb', ['--ctrl-tarfile', DEB]);
    const names = execFileSync('tar', ['-t'], { input: members, encoding: 'utf8' }).split('\n').filter(Boolean)
      .map((n) => n.replace(/^\.\//, '')).filter(Boolean).sort();
    assert.deepEqual(names, ['control', 'md5sums']);
  });

  it('holds exactly the program, its desktop files, icons, manual page and documents', () => {
    const list = execFileSync('dpkg-deb', ['-c', DEB], { encoding: 'utf8' }).split('\n').filter(Boolean)
      .map((l) => l.split(/\s+/)).filter((f) => !f[0].startsWith('d'));
    const files = list.map((f) => f.at(-1).replace(/^\./, '')).sort();
    const expected = [
      '/usr/bin/zelfira',
      `/usr/share/applications/${ID}.desktop`,
      `/usr/share/metainfo/${ID}.metainfo.xml`,
      '/usr/share/mime/packages/zelfira.xml',
      ...SIZES.map((s) => `/usr/share/icons/hicolor/${s}x${s}/apps/${ID}.png`),
      `/usr/share/icons/hicolor/scalable/apps/${ID}.svg`,
      '/usr/share/man/man1/zelfira.1.gz',
      '/usr/share/doc/zelfira/copyright',
      '/usr/share/doc/zelfira/changelog.gz',
    ].sort();
    assert.deepEqual(files, expected);
    for (const f of list) assert.equal(f[1], 'root/root', f.at(-1));
    assert.equal(list.find((f) => f.at(-1) === './usr/bin/zelfira')[0], '-rwxr-xr-x');
    // Each PNG is the size its folder names.
    for (const s of SIZES) {
      const png = readFileSync(join(root, `usr/share/icons/hicolor/${s}x${s}/apps/${ID}.png`));
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [s, s]);
    }
  });

  it('its desktop entry and AppStream data pass their validators, and the quiz file type opens with the program', () => {
    const desktop = join(root, `usr/share/applications/${ID}.desktop`);
    const validated = run('desktop-file-validate', [desktop]);
    assert.equal(validated.status, 0, validated.stdout + validated.stderr);
    assert.equal(validated.stdout + validated.stderr, '');
    const metainfo = run('appstreamcli', ['validate', '--no-net', '--explain', join(root, `usr/share/metainfo/${ID}.metainfo.xml`)]);
    assert.equal(metainfo.status, 0, metainfo.stdout + metainfo.stderr);

    const entry = Object.fromEntries(readFileSync(desktop, 'utf8').split('\n').filter((l) => l.includes('='))
      .map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));
    assert.equal(entry.Name, 'Zelfira');
    assert.match(entry['Name[he]'], /^[\u05d0-\u05ea]+$/);
    assert.equal(entry.Exec, 'zelfira %f');
    assert.equal(entry.Icon, ID);
    assert.ok(entry.Categories.split(';').includes('Education'));
    assert.equal(entry.MimeType, 'application/x-zelfira-quiz;');

    const mime = readFileSync(join(root, 'usr/share/mime/packages/zelfira.xml'), 'utf8');
    assert.match(mime, /<mime-type type="application\/x-zelfira-quiz">/);
    assert.match(mime, /<glob pattern="\*\.quiz"\/>/);
    assert.match(mime, new RegExp(`<icon name="${ID.replaceAll('.', '\\.')}"/>`));
    const mimeDB = spawnSync('update-mime-database', ['-V'], { encoding: 'utf8' });
    if (mimeDB.status === 0) {
      // The desktop's own database takes the file in and finds the type by the name.
      const db = mkdtempSync(join(tmpdir(), 'zelfira-mime-'));
      try {
        execFileSync('cp', ['-r', join(root, 'usr/share/mime/packages'), db]);
        const updated = run('update-mime-database', [db]);
        assert.equal(updated.status, 0, updated.stderr);
        assert.match(readFileSync(join(db, 'globs2'), 'utf8'), /:application\/x-zelfira-quiz:\*\.quiz\n/);
      } finally {
        rmSync(db, { recursive: true, force: true });
      }
    }
  });

  it('the program unpacked from it starts, serves its page and opens a quiz file given to it', async () => {
    process.env.ZELFIRA_BIN = join(root, 'usr/bin/zelfira');
    const { startApp, waitFor } = await import('../process/harness.mjs');
    const file = join(root, 'a.quiz');
    writeFileSync(file, '{"title":"x","cats":[]}');
    const app = await startApp({ args: [file] });
    try {
      const page = await app.request('/');
      assert.equal(page.status, 200);
      assert.match(page.text, /data-app="VelmoraQuiz" data-version="1\.0\.0"/);
      const call = await waitFor(() => app.calls('browser')[0]);
      const job = /\/\?file=([0-9a-f]{20})$/.exec(call[0])?.[1];
      assert.ok(job, call[0]);
      assert.equal((await app.request('/file?job=' + job)).text, '{"title":"x","cats":[]}');
    } finally {
      await app.stop();
    }
  });
});
