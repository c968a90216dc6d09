// Starts the real Tessarine.exe under Wine for the page tests, each run in a sandbox of its own:
// throw-away LOCALAPPDATA, APPDATA, USERPROFILE (with Desktop and Documents) and TEMP folders
// under the Linux temporary folder, which the Windows side sees below Z:\.
//
// Wine rebuilds the profile variables for a process started from Linux, so the program is started
// through run_with_env.exe, which sets them inside Wine.

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { copyFile, mkdir, mkdtemp, readdir, readFile, rename, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../../..');
export const buildDir = path.resolve(process.env.TESSARINE_BUILD_DIR || path.join(repoRoot, 'build', 'windows'));
const wineRun = path.join(repoRoot, 'cmake', 'wine-run.sh');
// The uninstall run deletes registry keys under HKCU, so these tests keep a prefix of their own.
const prefixName = process.env.TESSARINE_WINE_PREFIX || 'browser';

// The Windows form of a Linux path: Wine maps / to Z:\.
export function winPath(linuxPath) {
    return 'Z:' + path.resolve(linuxPath).replaceAll('/', '\\');
}

// Runs a Windows program through the build's Wine wrapper; `exited` settles with its exit status.
// `unixEnvironment` is added to the Linux environment of the Wine process: LC_ALL there is the
// display language that Wine reports to the program.
export function startWine(program, args, unixEnvironment = {}) {
    const child = spawn('bash', [wineRun, buildDir, program, ...args], {
        env: { ...process.env, TESSARINE_WINE_PREFIX: prefixName, ...unixEnvironment },
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
    return { child, exited, output: () => output };
}

// The wrapper copies the PowerShell stand-in into the prefix only when it is newer than the file
// there, and a prefix made after the build holds Wine's own placeholder with a later time stamp.
// Put the stand-in in place by content instead (by rename, so that a running copy is not torn).
let standInsReady;
function ensureStandIns() {
    standInsReady ??= (async () => {
        await startWine('cmd.exe', ['/c', 'exit']).exited;
        const source = path.join(buildDir, 'fake_powershell.exe');
        const target = path.join(buildDir, 'wine', prefixName, 'drive_c', 'windows', 'system32',
                                 'WindowsPowerShell', 'v1.0', 'powershell.exe');
        if (!existsSync(source)) return;
        const wanted = await readFile(source);
        const present = existsSync(target) ? await readFile(target) : null;
        if (present && wanted.equals(present)) return;
        const temporary = `${target}.${process.pid}.${randomBytes(4).toString('hex')}`;
        await mkdir(path.dirname(target), { recursive: true });
        await copyFile(source, temporary);
        await rename(temporary, target);
    })();
    return standInsReady;
}

export class Sandbox {
    static async create(name) {
        const root = await mkdtemp(path.join(os.tmpdir(), `tessarine-browser-${name}-`));
        const box = new Sandbox(root);
        for (const folder of [box.local, box.roaming, path.join(box.home, 'Desktop'),
                              path.join(box.home, 'Documents'), box.temp, box.app]) {
            await mkdir(folder, { recursive: true });
        }
        return box;
    }

    constructor(root) {
        this.root = root;
        this.local = path.join(root, 'Local');
        this.roaming = path.join(root, 'Roaming');
        this.home = path.join(root, 'home');
        this.temp = path.join(root, 'temp');
        // Where the uninstall tests put their copy of the program. The name is deliberately not
        // "Tessarine", so the delayed self-removal deletes just the file, not its folder.
        this.app = path.join(root, 'app');
        this.edgeLog = path.join(root, 'edge.log');
        this.psLog = path.join(root, 'powershell.log');
        this.settingsFile = path.join(this.roaming, 'Tessarine', 'settings.json');
        this.defaultBoards = path.join(this.home, 'Documents', 'Tessarine');
    }

    // Creates the files (relative paths; folders on the way are made) with small contents.
    async addFiles(folder, names) {
        for (const name of names) {
            const file = path.join(folder, name);
            await mkdir(path.dirname(file), { recursive: true });
            await writeFile(file, '{}');
        }
        return folder;
    }

    environment(extra = {}) {
        return {
            LOCALAPPDATA: winPath(this.local),
            APPDATA: winPath(this.roaming),
            USERPROFILE: winPath(this.home),
            TEMP: winPath(this.temp),
            TMP: winPath(this.temp),
            TESSARINE_FAKE_EDGE_LOG: winPath(this.edgeLog),
            TESSARINE_FAKE_PS_LOG: winPath(this.psLog),
            ...extra,
        };
    }

    async remove() {
        await rm(this.root, { recursive: true, force: true, maxRetries: 3 });
    }
}

async function waitFor(what, probe, timeoutMs) {
    const until = Date.now() + timeoutMs;
    for (;;) {
        const value = await probe();
        if (value !== undefined && value !== null) return value;
        if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
        await sleep(25);
    }
}

async function readText(file) {
    try {
        return await readFile(file, 'utf8');
    } catch {
        return '';
    }
}

// The processes whose command line names the folder: the program under test and whatever it
// started from the sandbox. Killing the Wine process of run_with_env.exe does not end its child.
async function processesUsing(folder) {
    const needle = winPath(folder);
    const found = [];
    for (const entry of await readdir('/proc').catch(() => [])) {
        if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
        const line = await readFile(`/proc/${entry}/cmdline`, 'utf8').catch(() => '');
        if (line.includes(needle)) found.push(Number(entry));
    }
    return found;
}

// One running session: its port, its key (none for a port file's), the page's address and a way
// to end it.
class Session {
    constructor(run, port, closeTarget, sandbox, key = undefined) {
        this.run = run;
        this.sandbox = sandbox;
        this.port = port;
        this.key = key;
        this.url = `http://127.0.0.1:${port}/` + (key ? `?key=${key}` : '');
        this.closeTarget = closeTarget;
        this.exitStatus = undefined;
        run.exited.then((status) => (this.exitStatus = status));
    }

    get running() {
        return this.exitStatus === undefined;
    }

    // Settles with true once the program has ended, false after the time-out.
    async waitForExit(timeoutMs = 10000) {
        // An unreferenced timer, so that a pending time-out does not keep the test process alive.
        return Promise.race([this.run.exited.then(() => true),
                             sleep(timeoutMs, false, { ref: false })]);
    }

    // Asks the session to stop (a no-op when it already has) and waits for the program to end.
    async stop() {
        if (this.running) {
            await fetch(`http://127.0.0.1:${this.port}${this.closeTarget}`,
                        { method: 'POST', headers: this.key ? { 'X-Tessarine-Key': this.key } : {} })
                .catch(() => {});
        }
        if (await this.waitForExit(10000)) return;
        for (const pid of await processesUsing(this.sandbox.root)) {
            try {
                process.kill(pid, 'SIGKILL');
            } catch {}
        }
        this.run.child.kill('SIGKILL');
    }
}

function programArguments(sandbox, extraEnvironment, program, args) {
    const list = [];
    for (const [name, value] of Object.entries(sandbox.environment(extraEnvironment))) {
        list.push('--env', `${name}=${value}`);
    }
    return [...list, '--', program, ...args];
}

// A setup session with --setup-no-browser: no Edge, no idle rule, the port in a file. `args` come
// before the port file's option.
export async function startSetup(sandbox, { environment = {}, args = [], unixEnvironment = {} } = {}) {
    await ensureStandIns();
    const portFile = path.join(sandbox.root, 'port.txt');
    await rm(portFile, { force: true });
    const run = startWine(path.join(buildDir, 'run_with_env.exe'),
                          programArguments(sandbox, environment, winPath(path.join(buildDir, 'Tessarine.exe')),
                                           [...args, '--setup-no-browser', winPath(portFile)]),
                          unixEnvironment);
    const port = await waitFor('the port file', async () => {
        const text = await readText(portFile);
        return /^\d+$/.test(text) ? Number(text) : undefined;
    }, 90000).catch((error) => {
        throw new Error(`${error.message}; Wine said: ${run.output()}`);
    });
    return new Session(run, port, '/api/setup/close?explicit=1', sandbox);
}

// An uninstall session with a page, run from a copy of the program inside the sandbox, so that
// its cleanup and its self-removal reach only sandbox files. The port and the key come from the
// --app= argument that the session gave the Edge stand-in.
export async function startUninstall(sandbox, { environment = {}, args = [], unixEnvironment = {} } = {}) {
    await ensureStandIns();
    const copy = path.join(sandbox.app, 'Tessarine.exe');
    await copyFile(path.join(buildDir, 'Tessarine.exe'), copy);
    await rm(sandbox.edgeLog, { force: true });
    const run = startWine(path.join(buildDir, 'run_with_env.exe'),
                          programArguments(sandbox, environment, winPath(copy), ['--uninstall', ...args]),
                          unixEnvironment);
    const [port, key] = await waitFor('the Edge start', async () => {
        for (const line of (await readText(sandbox.edgeLog)).split('\n')) {
            if (!line.trim()) continue;
            const app = JSON.parse(line).args.find((a) => a.startsWith('--app='));
            const match = app && /^--app=http:\/\/127\.0\.0\.1:(\d+)\/\?key=([A-Za-z0-9_-]{22,})$/.exec(app);
            if (match) return [Number(match[1]), match[2]];
        }
        return undefined;
    }, 90000).catch((error) => {
        throw new Error(`${error.message}; Wine said: ${run.output()}`);
    });
    const session = new Session(run, port, '/api/uninstall/close?explicit=1', sandbox, key);
    session.programCopy = copy;
    return session;
}

export { waitFor };
