// SPDX-License-Identifier: GPL-3.0-or-later
// One line per case as it ends, "PASS" or "FAIL", with the browser and device it ran on, and
// a count at the end. A case that throws fails, and so does every case its group had left:
// a visit cannot go on from a step that did not happen.
'use strict';

class Report {
    constructor(suite) {
        this.suite = suite;
        this.passed = 0;
        this.failed = [];
        this.started = Date.now();
    }

    // A group of cases on one device, e.g. "chromium/phone".
    group(name) {
        return new Group(this, `${this.suite}/${name}`);
    }

    line(text) {
        process.stdout.write(text + '\n');
    }

    record(where, name, ok, detail) {
        const text = `${ok ? 'PASS' : 'FAIL'} ${where}: ${name}${detail ? ` (${detail})` : ''}`;
        this.line(text);
        if (ok)
            this.passed += 1;
        else
            this.failed.push(text);
        return ok;
    }

    // Prints the count and returns the exit status.
    finish() {
        const seconds = ((Date.now() - this.started) / 1000).toFixed(1);
        this.line(`== ${this.suite}: ${this.passed} passed, ${this.failed.length} failed in ${seconds} s`);
        for (const text of this.failed)
            this.line(`   ${text}`);
        return this.failed.length === 0 ? 0 : 1;
    }
}

class Abort extends Error {}

class Group {
    constructor(report, where) {
        this.report = report;
        this.where = where;
    }

    check(name, ok, detail) {
        return this.report.record(this.where, name, !!ok, detail);
    }

    // A check the rest depends on: its failure ends the group.
    require(name, ok, detail) {
        if (!this.check(name, ok, detail))
            throw new Abort(name);
    }

    info(text) {
        this.report.line(`     ${this.where}: ${text}`);
    }

    // Runs the cases in body; an exception fails the group there, with its message.
    async run(body) {
        try {
            await body(this);
        } catch (error) {
            if (error instanceof Abort)
                this.report.record(this.where, 'the rest of this visit', false, `not run: "${error.message}" failed`);
            else
                this.report.record(this.where, 'no unexpected error', false, (error && error.stack) || String(error));
        }
    }
}

// Runs a script's main(url, args) with the page's address from the command line or SANTA_URL
// and the arguments after it, and exits with the status it returns: 2 without an address, 1
// on an error nobody caught.
function runScript(usage, main) {
    const url = process.argv[2] || process.env.SANTA_URL;
    if (!url) {
        console.error(`usage: ${usage}`);
        process.exit(2);
    }
    main(url, process.argv.slice(3)).then((status) => process.exit(status), (error) => {
        console.error(error);
        process.exit(1);
    });
}

module.exports = { Report, Abort, runScript };
