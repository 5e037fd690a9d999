// A reader of Windows program files (PE32+): the subsystem, the DLLs the
// program imports and its resources (icons, version record), read from the
// file's bytes.

// The file's sections, to find the bytes of a relative virtual address.
export function readPE(bytes) {
  const b = Buffer.from(bytes);
  if (b.toString('latin1', 0, 2) !== 'MZ') throw new Error('not a Windows program');
  const pe = b.readUInt32LE(0x3c);
  if (b.toString('latin1', pe, pe + 4) !== 'PE\0\0') throw new Error('no PE header');
  const sections = b.readUInt16LE(pe + 6);
  const optionalSize = b.readUInt16LE(pe + 20);
  const opt = pe + 24;
  const magic = b.readUInt16LE(opt);
  if (magic !== 0x20b) throw new Error('not a 64-bit program');
  const directory = (i) => ({ rva: b.readUInt32LE(opt + 112 + 8 * i), size: b.readUInt32LE(opt + 116 + 8 * i) });
  const table = [];
  for (let i = 0, at = opt + optionalSize; i < sections; i++, at += 40)
    table.push({ rva: b.readUInt32LE(at + 12), size: Math.max(b.readUInt32LE(at + 8), b.readUInt32LE(at + 16)),
                 raw: b.readUInt32LE(at + 20) });
  const offset = (rva) => {
    const s = table.find((t) => rva >= t.rva && rva < t.rva + t.size);
    if (!s) throw new Error(`address ${rva} is in no section`);
    return rva - s.rva + s.raw;
  };
  return {
    machine: b.readUInt16LE(pe + 4),
    subsystem: b.readUInt16LE(opt + 68),
    imports: readImports(b, directory(1), offset),
    resources: readResources(b, directory(2), offset),
  };
}

function cString(b, at) {
  return b.toString('latin1', at, b.indexOf(0, at));
}

function readImports(b, dir, offset) {
  const names = [];
  if (!dir.rva) return names;
  for (let at = offset(dir.rva); ; at += 20) {
    const name = b.readUInt32LE(at + 12);
    if (!name) break;
    names.push(cString(b, offset(name)));
  }
  return names;
}

// Resources as { type: { id: bytes } } (the first language of each).
function readResources(b, dir, offset) {
  const out = {};
  if (!dir.rva) return out;
  const base = offset(dir.rva);
  const entries = (at) => {
    const count = b.readUInt16LE(at + 12) + b.readUInt16LE(at + 14);
    const list = [];
    for (let i = 0; i < count; i++) {
      const e = at + 16 + 8 * i;
      list.push({ id: b.readUInt32LE(e), target: b.readUInt32LE(e + 4) });
    }
    return list;
  };
  const sub = (e) => base + (e.target & 0x7fffffff);
  for (const type of entries(base)) {
    out[type.id] = {};
    for (const name of entries(sub(type))) {
      const [language] = entries(sub(name));
      const leaf = base + language.target;
      const at = offset(b.readUInt32LE(leaf));
      out[type.id][name.id] = b.subarray(at, at + b.readUInt32LE(leaf + 4));
    }
  }
  return out;
}

// An icon group (the directory of one icon): its images' sizes and ids.
export function iconGroup(bytes) {
  const count = bytes.readUInt16LE(4);
  const images = [];
  for (let i = 0; i < count; i++) {
    const e = 6 + 14 * i;
    images.push({ width: bytes[e] || 256, height: bytes[e + 1] || 256, bits: bytes.readUInt16LE(e + 6),
                  size: bytes.readUInt32LE(e + 8), id: bytes.readUInt16LE(e + 12) });
  }
  return images;
}

// The images of an .ico file, each with its size and bytes.
export function icoImages(bytes) {
  const count = bytes.readUInt16LE(4);
  const images = [];
  for (let i = 0; i < count; i++) {
    const e = 6 + 16 * i;
    const at = bytes.readUInt32LE(e + 12);
    images.push({ width: bytes[e] || 256, height: bytes[e + 1] || 256, data: bytes.subarray(at, at + bytes.readUInt32LE(e + 8)) });
  }
  return images;
}

// The width and height an icon image itself gives (a PNG, or a bitmap whose
// height counts the mask too).
export function imageSize(data) {
  if (data.toString('latin1', 1, 4) === 'PNG') return { width: data.readUInt32BE(16), height: data.readUInt32BE(20) };
  return { width: data.readInt32LE(4), height: data.readInt32LE(8) / 2 };
}

// The version record: the fixed numbers and the texts of its string table.
export function versionRecord(bytes) {
  const block = (at) => {
    const length = bytes.readUInt16LE(at);
    const valueLength = bytes.readUInt16LE(at + 2);
    const text = bytes.readUInt16LE(at + 4) === 1;
    let p = at + 6;
    let key = '';
    for (let c; (c = bytes.readUInt16LE(p)) !== 0; p += 2) key += String.fromCharCode(c);
    p = (p + 2 + 3) & ~3;
    const valueBytes = text ? valueLength * 2 : valueLength;
    const value = bytes.subarray(p, p + valueBytes);
    p = (p + valueBytes + 3) & ~3;
    const children = [];
    while (p < at + length) {
      const child = block(p);
      children.push(child);
      p = (p + child.length + 3) & ~3;
    }
    return { length, key, text, value, children };
  };
  const root = block(0);
  if (root.key !== 'VS_VERSION_INFO' || root.value.readUInt32LE(0) !== 0xfeef04bd) throw new Error('no version record');
  const pair = (ms, ls) => [ms >>> 16, ms & 0xffff, ls >>> 16, ls & 0xffff].join('.');
  const fixed = root.value;
  const strings = {};
  for (const info of root.children.filter((c) => c.key === 'StringFileInfo'))
    for (const table of info.children)
      for (const s of table.children)
        strings[s.key] = s.value.toString('utf16le').replace(/\0+$/, '');
  return {
    fileVersion: pair(fixed.readUInt32LE(8), fixed.readUInt32LE(12)),
    productVersion: pair(fixed.readUInt32LE(16), fixed.readUInt32LE(20)),
    strings,
  };
}
