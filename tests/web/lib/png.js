// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG files browsers hand back for screenshots, decoded to RGBA with node's zlib: 8-bit
// grey, RGB, palette, grey+alpha or RGBA, not interlaced. That is all the screenshots and the
// committed pictures use, and it keeps the tests free of an image package.
'use strict';

const zlib = require('zlib');

const Channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Returns { width, height, data } with data as RGBA bytes, row by row.
function decode(buffer) {
    const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
    if (!signature.every((byte, i) => buffer[i] === byte))
        throw new Error('not a PNG');
    let width = 0, height = 0, depth = 0, type = 0, interlace = 0;
    let palette = null, transparency = null;
    const compressed = [];
    for (let at = 8; at < buffer.length;) {
        const length = buffer.readUInt32BE(at);
        const kind = buffer.toString('latin1', at + 4, at + 8);
        const body = buffer.subarray(at + 8, at + 8 + length);
        if (kind === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            depth = body[8];
            type = body[9];
            interlace = body[12];
        } else if (kind === 'PLTE') {
            palette = body;
        } else if (kind === 'tRNS') {
            transparency = body;
        } else if (kind === 'IDAT') {
            compressed.push(body);
        } else if (kind === 'IEND') {
            break;
        }
        at += 12 + length;
    }
    if (depth !== 8 || interlace !== 0 || !(type in Channels))
        throw new Error(`PNG of depth ${depth}, type ${type}, interlace ${interlace} is not read here`);
    const channels = Channels[type];
    const stride = width * channels;
    const raw = zlib.inflateSync(Buffer.concat(compressed));
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = y * stride;
        for (let x = 0; x < stride; ++x) {
            const left = x >= channels ? rows[out + x - channels] : 0;
            const up = y > 0 ? rows[out - stride + x] : 0;
            const upLeft = y > 0 && x >= channels ? rows[out - stride + x - channels] : 0;
            let value = line[x];
            if (filter === 1) value += left;
            else if (filter === 2) value += up;
            else if (filter === 3) value += (left + up) >> 1;
            else if (filter === 4) value += paeth(left, up, upLeft);
            rows[out + x] = value & 0xff;
        }
    }
    const data = Buffer.alloc(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
        const s = i * channels, d = i * 4;
        if (type === 6) {
            rows.copy(data, d, s, s + 4);
        } else if (type === 2) {
            data[d] = rows[s]; data[d + 1] = rows[s + 1]; data[d + 2] = rows[s + 2]; data[d + 3] = 255;
        } else if (type === 3) {
            const index = rows[s];
            data[d] = palette[index * 3]; data[d + 1] = palette[index * 3 + 1]; data[d + 2] = palette[index * 3 + 2];
            data[d + 3] = transparency && index < transparency.length ? transparency[index] : 255;
        } else {
            data[d] = data[d + 1] = data[d + 2] = rows[s];
            data[d + 3] = type === 4 ? rows[s + 1] : 255;
        }
    }
    return { width, height, data };
}

module.exports = { decode };
