// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's browsers, started as the tests need them: never a downloaded one.
'use strict';

const fs = require('fs');
const path = require('path');

const Chromium = process.env.SANTA_CHROMIUM || '/usr/bin/chromium';
const Firefox = process.env.SANTA_FIREFOX || '/usr/bin/firefox-esr';

// Chromium's own background traffic would blur the byte counts and wake the machine; WebGL
// runs on SwiftShader where there is no GPU.
const ChromiumArgs = ['--disable-background-networking', '--disable-component-update', '--no-first-run',
    '--disable-sync', '--enable-unsafe-swiftshader'];

function launchChromium(chromium) {
    return chromium.launch({ executablePath: Chromium, args: ChromiumArgs, timeout: 60000 });
}

// Where the lead looks at the pictures: build-web/screenshots/, or SANTA_SCREENSHOTS.
function screenshotFolder() {
    const folder = process.env.SANTA_SCREENSHOTS || path.resolve(__dirname, '../../../build-web/screenshots');
    fs.mkdirSync(folder, { recursive: true });
    return folder;
}

module.exports = { Chromium, Firefox, ChromiumArgs, launchChromium, screenshotFolder };
