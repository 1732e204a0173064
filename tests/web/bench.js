// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of the web version in Chromium, printed and never asserted: the bytes of a
// first load as the server sends them, the time from navigation to Santa's first painted
// frame over loopback and over a throttled link, and the frame timing of the talk and the
// wobble against the steps the program plays.
//
// Usage: node bench.js URL [runs]
'use strict';

const { chromium } = require('playwright-core');

const S = require('./lib/santa');
const V = require('./lib/visit');
const { View } = require('./lib/santa');
const { launchChromium } = require('./lib/browsers');
const { runScript } = require('./lib/report');

// At the window's own size and scale 1 a frame's pixel is the window's: no mapping to do.
const Viewport = { width: S.Width, height: S.Height };
const Whole = { left: 0, top: 0, width: S.Width, height: S.Height };
const Throttled = { offline: false, latency: 40, downloadThroughput: 2500000, uploadThroughput: 2500000 };

// The steps the program plays (animation/Talk.cpp, animation/Wobble.cpp): each cycle's frames
// with their times in ms, the last its rest.
const TalkCycle = [[2, 200], [3, 250], [2, 200], [4, 200], [3, 200], [2, 150], [1, 200]];
const WobbleCycle = [[5, 300], [6, 300], [5, 200], [7, 200], [8, 300], [7, 200], [1, 100]];

// The times between the changes the screen shows. The first talk after the start shows the
// wide-open mouth (4) through its first three frames: the pictures start stacked and visible
// (tests/animation/tst_talk.cpp). The sequence ends on its rest, with no change after.
function expectedChanges(cycle, cycles, firstFrames = []) {
    const steps = [];
    for (let i = 0; i < cycles; ++i)
        steps.push(...cycle.map(([frame, ms]) => ({ frame, ms })));
    firstFrames.forEach((frame, i) => { steps[i].frame = frame; });
    const shown = [];
    for (const step of steps) {
        if (shown.length && shown[shown.length - 1].frame === step.frame)
            shown[shown.length - 1].ms += step.ms;
        else
            shown.push({ ...step });
    }
    return shown.slice(0, -1).map((s) => s.ms);
}

const print = (text) => process.stdout.write(`BENCH ${text}\n`);

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

// Chromium's compositor frames as they are swapped, each with its time (ms since the epoch).
// Each is acknowledged at once, so that the next comes; decoding follows.
async function screencast(cdp, onFrame) {
    cdp.on('Page.screencastFrame', ({ data, metadata, sessionId }) => {
        cdp.send('Page.screencastFrameAck', { sessionId }).catch(() => {});
        onFrame(Buffer.from(data, 'base64'), metadata.timestamp * 1000);
    });
    await cdp.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
    return () => cdp.send('Page.stopScreencast').catch(() => {});
}

// A fresh context (no cache, no service worker): the bytes received and the time to the first
// frame with the start pixels.
async function firstLoad(browser, url, throttle) {
    const context = await browser.newContext({ viewport: Viewport, deviceScaleFactor: 1, serviceWorkers: 'block' });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    if (throttle)
        await cdp.send('Network.emulateNetworkConditions', throttle);
    const files = new Map();
    cdp.on('Network.responseReceived', ({ requestId, response }) => {
        const headers = Object.fromEntries(Object.entries(response.headers).map(([k, v]) => [k.toLowerCase(), v]));
        files.set(requestId, { url: response.url, encoding: headers['content-encoding'] || '-', bytes: 0 });
    });
    cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
        const file = files.get(requestId) || { url: requestId, encoding: '?' };
        file.bytes = encodedDataLength;
        files.set(requestId, file);
    });
    let firstFrame = null;
    const stop = await screencast(cdp, (buffer, at) => {
        if (firstFrame)
            return;
        const view = new View(buffer, Whole, { x: 0, y: 0, width: S.Width, height: S.Height });
        if (view.image.width === S.Width && S.startPixelsWrong(view).length === 0)
            firstFrame = at;
    });
    await page.goto(url, { timeout: S.Timeouts.load * 3 });
    const seen = await V.until({ now: () => performance.now() }, () => firstFrame, S.Timeouts.load * 3, 50);
    await page.waitForTimeout(1000); // whatever the page fetches after the start
    await stop();
    const origin = await page.evaluate(() => performance.timeOrigin);
    const started = await page.evaluate(() => window.bartkringelStarted || null);
    await context.close();
    return {
        frameMs: seen.ok ? firstFrame - origin : NaN,
        startedMs: started,
        bytes: [...files.values()].reduce((sum, f) => sum + f.bytes, 0),
        files: [...files.values()],
    };
}

// The times between changes of a region over a sequence: the frame's own swap times.
async function frameTiming(page, cdp, region, button, expectedMs) {
    let last = null;
    const changes = [];
    const stop = await screencast(cdp, (buffer, at) => {
        const view = new View(buffer, Whole, { x: 0, y: 0, width: S.Width, height: S.Height });
        if (view.image.width !== S.Width)
            return;
        if (last && view.differences(last, region))
            changes.push(at);
        last = view;
    });
    await page.waitForTimeout(500);
    await page.mouse.click(...button.centre);
    await page.waitForTimeout(expectedMs + 1500);
    await stop();
    const intervals = changes.slice(1).map((t, i) => t - changes[i]);
    return { changes: changes.length, intervals };
}

function reportTiming(name, timing, expected) {
    print(`${name}: ${timing.changes} frame changes seen, the program shows ${expected.length + 1}`);
    if (timing.intervals.length === 0)
        return;
    const deviations = timing.intervals.slice(0, expected.length).map((ms, i) => ms - expected[i]);
    const total = timing.intervals.reduce((a, b) => a + b, 0);
    const nominal = expected.slice(0, timing.intervals.length).reduce((a, b) => a + b, 0);
    print(`${name}: intervals ms ${timing.intervals.map((ms) => Math.round(ms)).join(' ')}`);
    print(`${name}: first to last change ${Math.round(total)} ms (the program's steps: ${nominal}); against its steps `
        + `median ${median(deviations).toFixed(1)} ms, worst ${Math.max(...deviations.map(Math.abs)).toFixed(1)} ms`);
}

async function main(url, args) {
    const runs = Number(args[0] || 3);
    const browser = await launchChromium(chromium);
    try {
        const loopback = [];
        for (let i = 0; i < runs; ++i)
            loopback.push(await firstLoad(browser, url, null));
        const first = loopback[0];
        print(`first load: ${first.bytes} bytes received (${(first.bytes / 1e6).toFixed(2)} MB) `
            + `in ${first.files.length} responses`);
        for (const file of first.files)
            print(`  ${String(file.bytes).padStart(10)}  ${file.encoding.padEnd(5)}  ${file.url}`);
        print(`first painted frame over loopback: ${loopback.map((r) => Math.round(r.frameMs)).join(', ')} ms `
            + `(median ${Math.round(median(loopback.map((r) => r.frameMs)))}); program started at `
            + `${loopback.map((r) => (r.startedMs === null ? '?' : Math.round(r.startedMs))).join(', ')} ms`);
        const slow = await firstLoad(browser, url, Throttled);
        print(`first painted frame at 20 Mbit/s, 40 ms latency: ${Math.round(slow.frameMs)} ms; program started at `
            + `${slow.startedMs === null ? '?' : Math.round(slow.startedMs)} ms; ${slow.bytes} bytes`);

        const context = await browser.newContext({ viewport: Viewport, deviceScaleFactor: 1 });
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        const shot = async () => new View(await page.screenshot(), Whole, { x: 0, y: 0, width: S.Width, height: S.Height });
        const clock = { now: () => performance.now() };
        const offered = (button, ms) => V.until(clock, async () => S.isRaised(await shot(), button), ms, 100);
        await page.goto(url, { timeout: S.Timeouts.load });
        await V.until({ now: () => performance.now() }, async () => S.startPixelsWrong(await shot()).length === 0, S.Timeouts.load, 200);
        await page.waitForTimeout(1000);
        reportTiming('talk', await frameTiming(page, cdp, S.Mouth, S.Buttons.Hallo, S.TalkMs), expectedChanges(TalkCycle, 7, [4, 4, 4]));
        // To "Beweg mich!" the short way: a phase with no stroke, then the replay and the card.
        await offered(S.Buttons.Malmal, S.Timeouts.talk);
        await page.mouse.click(...S.Buttons.Malmal.centre);
        await offered(S.Buttons.Lassehen, S.Timeouts.phase);
        await page.mouse.click(...S.Buttons.Lassehen.centre);
        await offered(S.Buttons.Bewegmich, S.Timeouts.replay);
        reportTiming('wobble', await frameTiming(page, cdp, S.Picture, S.Buttons.Bewegmich, 8000), expectedChanges(WobbleCycle, 5));
        print('desktop program (bench/run-benchmarks.sh): talk 9.8 s, wobble 8.0 s on its real clock; '
            + 'the steps above are what it plays');
        await context.close();
    } finally {
        await browser.close();
    }
    return 0;
}

runScript('node bench.js URL [runs]', main);
