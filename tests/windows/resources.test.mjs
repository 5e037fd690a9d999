// The Windows program as a file: a 64-bit windowed program that needs no DLL
// but the system's own, with the icon of assets/zelfira.ico in its six sizes
// and a version record that gives the program's version and names.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { readPE, iconGroup, icoImages, imageSize, versionRecord } from './pe.mjs';

const source = process.env.ZELFIRA_SOURCE;
const exe = readPE(readFileSync(join(process.env.ZELFIRA_WINDOWS_BUILD, 'zelfira.exe')));
const identity = readFileSync(join(source, 'host/base/identity.h'), 'utf8');
const identityField = (name) => identity.match(new RegExp(`${name} = "([^"]*)"`))[1];

const RT_ICON = 3, RT_GROUP_ICON = 14, RT_VERSION = 16, RT_MANIFEST = 24;
const SYSTEM_DLLS = ['kernel32.dll', 'msvcrt.dll', 'user32.dll', 'advapi32.dll', 'bcrypt.dll', 'winhttp.dll',
                     'ws2_32.dll', 'shell32.dll', 'ole32.dll'];

describe('the Windows program file', () => {
  it('is a 64-bit windowed program importing only system DLLs', () => {
    assert.equal(exe.machine, 0x8664);
    assert.equal(exe.subsystem, 2, 'the windowed subsystem, no console');
    assert.ok(exe.imports.length > 0);
    for (const dll of exe.imports) assert.ok(SYSTEM_DLLS.includes(dll.toLowerCase()), `imports ${dll}`);
  });

  it('carries the icon of assets/zelfira.ico in sizes 16 to 256, image for image', () => {
    const groups = Object.values(exe.resources[RT_GROUP_ICON] ?? {});
    assert.equal(groups.length, 1);
    const group = iconGroup(groups[0]);
    assert.deepEqual(group.map((i) => i.width).sort((a, b) => a - b), [16, 24, 32, 48, 64, 256]);
    const ico = icoImages(readFileSync(join(source, 'assets/zelfira.ico')));
    for (const entry of group) {
      const image = exe.resources[RT_ICON][entry.id];
      assert.ok(image, `icon image ${entry.id}`);
      assert.equal(image.length, entry.size);
      assert.deepEqual(imageSize(image), { width: entry.width, height: entry.height });
      const original = ico.find((i) => i.width === entry.width);
      assert.ok(original.data.equals(image), `the ${entry.width}-pixel image is the .ico's own`);
    }
  });

  it('has a version record with version 1.0.0.0 and the program names', () => {
    const [record] = Object.values(exe.resources[RT_VERSION] ?? {});
    assert.ok(record, 'a version record');
    const version = versionRecord(record);
    const dotted = `${identityField('version')}.0`;
    assert.equal(dotted, '1.0.0.0');
    assert.equal(version.fileVersion, dotted);
    assert.equal(version.productVersion, dotted);
    assert.equal(version.strings.FileVersion, dotted);
    assert.equal(version.strings.ProductVersion, dotted);
    assert.equal(version.strings.ProductName, identityField('displayName'));
    assert.equal(version.strings.FileDescription, identityField('displayName'));
    assert.equal(version.strings.CompanyName, identityField('makerName'));
  });

  it('has a manifest that asks for no administrator rights', () => {
    const [manifest] = Object.values(exe.resources[RT_MANIFEST] ?? {});
    assert.ok(manifest);
    assert.match(manifest.toString('utf8'), /requestedExecutionLevel level="asInvoker"/);
  });
});
