// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser tests know of Santa's window, in its own (logical) pixels, as the desktop
// end-to-end suite knows it (tests/e2e/Visit.h, ui/Layout.h), and how a screenshot of the
// page is read in those pixels whatever the canvas's size and the device's pixel ratio.
'use strict';

const crypto = require('crypto');

const png = require('./png');

const Width = 502;
const Height = 447;

const Grey = [128, 128, 128];
const Black = [0, 0, 0];
const Silver = [192, 192, 192];
const PictureGreen = [0, 131, 0];
const Lime = [0, 255, 0];

// Rectangles as { x, y, w, h }.
const Picture = { x: 0, y: 0, w: 500, h: 375 };
const Mouth = { x: 264, y: 226, w: 63, h: 27 };
const Message = { x: 88, y: 408, w: 409, h: 33 };
const Loudspeaker = { x: 8, y: 408, w: 73, h: 33 };
const Countdown = { x: 248, y: 384, w: 42, h: 16 };
// The row of step buttons, raised ones included (they reach up to 379).
const ButtonRow = { x: 0, y: 376, w: 502, h: 27 };

// Resting at y 384, 17 high; raised, a button reaches up to 379 and 5 further right.
const Buttons = {
    Hallo: { name: 'Hallo', centre: [45, 392], left: 8, width: 75 },
    Malmal: { name: 'Mal mich!', centre: [133, 392], left: 96, width: 75 },
    Lassehen: { name: 'Las mal Sehen!', centre: [341, 392], left: 297, width: 89 },
    Bewegmich: { name: 'Beweg mich!', centre: [445, 392], left: 401, width: 89 },
};

// The start: the picture, the grey around it, "Restzeit:", the countdown, the message line.
const StartPixels = [
    { at: [500, 100], colour: Grey },
    { at: [501, 374], colour: Grey },
    { at: [250, 375], colour: Grey },
    { at: [5, 5], colour: PictureGreen },
    { at: [182, 399], colour: [0, 128, 0] },
    { at: [288, 385], colour: [255, 255, 0] },
    { at: [495, 440], colour: Black },
];

// The talk's greeting and the teasing (tests/support/Texts.h).
const Greeting = "Hallo liebe Freunde, ich will mal sehen wie gut Ihr zeichnen könnt. Klickt auf den "
    + "'Mal mich!' Knopf und die Uhr startet. Malen mit linker gedrücker Maustaste. Danach "
    + 'könnt Ihr die Zeichnung ohne Vorlage ansehen. Viel Spaß';
const Teasing = 'Übe nochmal, Du hast die Linen nicht getroffen!';
// The greeting card's words, as a screen reader is told them.
const Card = 'Ich wünsche Euch ein schönes Weihnachtsfest und einen guten Rutsch ins neue Jahr Olvin Tannreuth';
// The time left is told as the phase starts, every ten seconds and each of the last five.
const TimeLeft = ['Restzeit: 40', 'Restzeit: 30', 'Restzeit: 20', 'Restzeit: 10', '5', '4', '3', '2', '1'];

// How long things take, in ms, and how long the tests wait for them.
const TalkMs = 9800;
const SubtitledTalkMs = 18525;
const PhaseMs = 40000;
const Timeouts = { load: 120000, talk: 15000, subtitledTalk: 25000, phase: 45000, replay: 30000, card: 10000, wobble: 12000 };

// Where the page puts a logical point: #santa's rect scaled to the window.
function toPage(rect, x, y) {
    return [rect.left + x * rect.width / Width, rect.top + y * rect.height / Height];
}

// A screenshot of (part of) #santa. clip is the page area taken, in CSS pixels; the image
// has ratio device pixels per CSS pixel. A logical pixel is read at its centre, which lies in
// that logical pixel's own device pixels at any scale the page uses.
class View {
    constructor(buffer, rect, clip, ratio) {
        this.image = png.decode(buffer);
        this.rect = rect;
        this.clip = clip;
        this.ratio = ratio === undefined ? this.image.width / clip.width : ratio;
    }

    device(x, y) {
        const [px, py] = toPage(this.rect, x + 0.5, y + 0.5);
        return [Math.floor((px - this.clip.x) * this.ratio), Math.floor((py - this.clip.y) * this.ratio)];
    }

    // Device pixels per logical pixel.
    get scale() {
        return this.rect.width / Width * this.ratio;
    }

    at(dx, dy) {
        const { width, height, data } = this.image;
        if (dx < 0 || dy < 0 || dx >= width || dy >= height)
            return null;
        const i = (dy * width + dx) * 4;
        return [data[i], data[i + 1], data[i + 2]];
    }

    pixel(x, y) {
        return this.at(...this.device(x, y));
    }

    // The device pixels of a logical rectangle: [x0, y0, x1, y1), clipped to the image.
    span(r) {
        const [x0, y0] = this.devicePoint(r.x, r.y);
        const [x1, y1] = this.devicePoint(r.x + r.w, r.y + r.h);
        return [Math.max(0, x0), Math.max(0, y0), Math.min(this.image.width, x1), Math.min(this.image.height, y1)];
    }

    devicePoint(x, y) {
        const [px, py] = toPage(this.rect, x, y);
        return [Math.round((px - this.clip.x) * this.ratio), Math.round((py - this.clip.y) * this.ratio)];
    }

    // Whether some device pixel of the logical rectangle satisfies test(colour).
    any(r, test) {
        const [x0, y0, x1, y1] = this.span(r);
        for (let y = y0; y < y1; ++y)
            for (let x = x0; x < x1; ++x)
                if (test(this.at(x, y)))
                    return true;
        return false;
    }

    // A fingerprint of a logical rectangle's pixels.
    key(area) {
        const [x0, y0, x1, y1] = this.span(area);
        const hash = crypto.createHash('sha1');
        for (let y = y0; y < y1; ++y)
            hash.update(this.image.data.subarray((y * this.image.width + x0) * 4, (y * this.image.width + x1) * 4));
        return hash.digest('hex');
    }

    // The logical rectangle of the device pixels that differ from another view of the same
    // size (null where none differ), within the logical area given.
    differences(other, area = { x: 0, y: 0, w: Width, h: Height }) {
        const [x0, y0, x1, y1] = this.span(area);
        let box = null;
        const a = this.image.data, b = other.image.data, w = this.image.width;
        if (other.image.width !== w || other.image.height !== this.image.height)
            return { x: 0, y: 0, w: Width, h: Height, sizeChanged: true };
        for (let y = y0; y < y1; ++y)
            for (let x = x0; x < x1; ++x) {
                const i = (y * w + x) * 4;
                if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
                    if (!box)
                        box = { x0: x, y0: y, x1: x, y1: y };
                    box.x0 = Math.min(box.x0, x); box.y0 = Math.min(box.y0, y);
                    box.x1 = Math.max(box.x1, x); box.y1 = Math.max(box.y1, y);
                }
            }
        if (!box)
            return null;
        // Back to logical pixels, outward.
        const logical = (dx, dy) => {
            const px = dx / this.ratio + this.clip.x, py = dy / this.ratio + this.clip.y;
            return [(px - this.rect.left) * Width / this.rect.width, (py - this.rect.top) * Height / this.rect.height];
        };
        const [lx0, ly0] = logical(box.x0, box.y0);
        const [lx1, ly1] = logical(box.x1 + 1, box.y1 + 1);
        const x = Math.floor(lx0), y = Math.floor(ly0);
        return { x, y, w: Math.ceil(lx1) - x, h: Math.ceil(ly1) - y };
    }
}

function same(a, b) {
    return !!a && !!b && a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
}

function dark(colour) {
    return !!colour && colour[0] + colour[1] + colour[2] < 120;
}

// Whether inner lies within outer grown by margin logical pixels.
function within(inner, outer, margin = 1) {
    return inner.x >= outer.x - margin && inner.y >= outer.y - margin
        && inner.x + inner.w <= outer.x + outer.w + margin && inner.y + inner.h <= outer.y + outer.h + margin;
}

// A raised button reaches up to y 379; a resting one leaves grey there.
function isRaised(view, button) {
    return !same(view.pixel(button.left + 10, 381), Grey);
}

// Where a lowered button was raised and is no more, with a pixel around for the rounding of
// a scaled window: above it and right of it, only the window's grey. Returns the part that is
// not (null where it is all grey).
function leftOfRaised(view, button) {
    const above = { x: button.left - 2, y: 379, w: button.width + 9, h: 4 };
    const right = { x: button.left + button.width + 1, y: 379, w: 6, h: 22 };
    const other = (c) => !same(c, Grey);
    return view.any(above, other) ? above : view.any(right, other) ? right : null;
}

// The start pixels that are not as they should be, as text; empty when all are.
function startPixelsWrong(view) {
    return StartPixels.filter(({ at, colour }) => !same(view.pixel(...at), colour))
        .map(({ at, colour }) => `(${at}) is ${view.pixel(...at)}, not ${colour}`);
}

function describe(r) {
    return r ? `${r.w}x${r.h} at (${r.x},${r.y})` : 'nothing';
}

// Where #santa and its canvas lie on the page, and the page's pixel ratio; run in the page
// (a function for Playwright and Puppeteer, its source for WebDriver). Null without #santa.
function santaRect() {
    const santa = document.getElementById('santa');
    if (!santa)
        return null;
    const box = santa.getBoundingClientRect();
    const canvas = santa.querySelector('canvas');
    const c = canvas && canvas.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height, ratio: devicePixelRatio,
             canvas: c && { left: c.left, top: c.top, width: c.width, height: c.height } };
}

// The page's rectangle, in whole CSS pixels, that holds an area of the window.
function clipOf(rect, area) {
    const [x0, y0] = toPage(rect, area.x, area.y);
    const [x1, y1] = toPage(rect, area.x + area.w, area.y + area.h);
    const clip = { x: Math.floor(x0), y: Math.floor(y0) };
    clip.width = Math.ceil(x1) - clip.x;
    clip.height = Math.ceil(y1) - clip.y;
    return clip;
}

module.exports = {
    santaRect, clipOf, Width, Height, Grey, Black, Silver, PictureGreen, Lime, Picture, Mouth, Message, Loudspeaker,
    Countdown, ButtonRow, Buttons, StartPixels, Greeting, Teasing, Card, TimeLeft, TalkMs, SubtitledTalkMs, PhaseMs,
    Timeouts, toPage, View, same, dark, within, isRaised, leftOfRaised, startPixelsWrong, describe,
};
