// What the browser tests share: a private Secret Service for the key store, `ombrel serve` on a
// loopback port with a temporary HOME, Debian's Chromium, and a page fenced to the local server.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

export const repo = resolve(import.meta.dirname, '..', '..', '..');
export const ombrel = process.env.OMBREL_BIN ?? join(repo, 'build', 'bin', 'ombrel');
export const chromiumPath = process.env.OMBREL_CHROMIUM ?? '/usr/bin/chromium';
export const outputDir = join(repo, 'test-output');

export function makeHome(prefix = 'ombrel-browser-') {
  const home = mkdtempSync(join(tmpdir(), prefix));
  return { home, remove: () => rmSync(home, { recursive: true, force: true }) };
}

// Writes ~/.ombrel/config.json the way the application keeps it (folder 0700, file 0600).
export function writeConfig(home, config) {
  const folder = join(home, '.ombrel');
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  chmodSync(folder, 0o700);
  writeFileSync(join(folder, 'config.json'), JSON.stringify(config, null, 2), { mode: 0o600 });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// A session bus of its own with gnome-keyring answering as the Secret Service, so stored keys
// go through the real key store and never touch the user's own keyring.
export async function startSecretService(home) {
  const runtime = join(home, 'runtime');
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  const baseEnv = {
    ...process.env,
    HOME: home,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: join(home, '.local', 'share'),
  };
  const bus = spawnSync('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1'], {
    env: baseEnv,
    encoding: 'utf8',
  });
  if (bus.status !== 0) throw new Error(`dbus-daemon did not start: ${bus.stderr}`);
  const [address, pid] = bus.stdout.trim().split('\n');
  const env = { ...baseEnv, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env,
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  keyring.stdin.end('ombrel-test');
  for (let attempt = 0; attempt < 100; attempt++) {
    const owner = spawnSync(
      'dbus-send',
      [
        '--session',
        '--dest=org.freedesktop.DBus',
        '--print-reply',
        '/org/freedesktop/DBus',
        'org.freedesktop.DBus.NameHasOwner',
        'string:org.freedesktop.secrets',
      ],
      { env, encoding: 'utf8' },
    );
    if (owner.stdout.includes('boolean true')) {
      return {
        env,
        stop: () => {
          keyring.kill('SIGTERM');
          try {
            process.kill(Number(pid), 'SIGTERM');
          } catch {
            // already gone
          }
        },
      };
    }
    await sleep(50);
  }
  keyring.kill('SIGTERM');
  throw new Error('gnome-keyring-daemon did not take the Secret Service name');
}

// Starts `ombrel serve` and resolves once it printed its address (with this run's token).
export async function startServer(env) {
  const server = spawn(ombrel, ['serve', '--port', '0'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  server.stderr.on('data', (chunk) => {
    log += chunk;
  });
  const address = await new Promise((resolveAddress, reject) => {
    let printed = '';
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const match = printed.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64}/);
      if (match) resolveAddress(match[0]);
    });
    server.on('exit', (code) => reject(new Error(`ombrel serve exited with ${code}: ${printed}${log}`)));
  });
  const origin = new URL(address).origin;
  const token = new URL(address).searchParams.get('token');
  const stopped = new Promise((done) => server.on('exit', done));
  return {
    address,
    origin,
    token,
    log: () => log,
    // The host's command table, called the way the page calls it.
    invoke: async (name, args = {}) => {
      const response = await fetch(`${origin}/invoke/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Ombrel-Token': token },
        body: JSON.stringify(args),
      });
      const text = await response.text();
      if (!response.ok) throw new Error(text);
      return text === '' ? null : JSON.parse(text);
    },
    stop: async () => {
      server.kill('SIGTERM');
      await stopped;
    },
  };
}

// `extraArgs` adds Chromium switches (a fake microphone, for example).
export function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      ...extraArgs,
    ],
  });
}

// A page whose requests may only reach the local server; anything else is aborted and noted.
// Console lines are collected for the tests that look at the log.
export async function openPage(browser, origin, options = {}) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 }, ...options });
  const outside = [];
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(origin)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
    });
  });
  return { page, outside, consoleLines };
}

export function screenshotPath(name) {
  mkdirSync(outputDir, { recursive: true });
  return join(outputDir, name);
}

// Polls `check` every 50 ms until it answers true; fails the test naming what it waited for.
export async function until(check, what, attempts = 400) {
  for (let attempt = 0; attempt < attempts; attempt++) {
    if (await check()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The configuration of a user who finished onboarding and keeps the AI local.
export const onboardedConfig = (home) => ({
  onboarded: true,
  workingDirectory: join(home, 'Taxes'),
  taxYear: 2025,
  mode: 'full-service',
  aiConsentGiven: false,
  aiConsentProvider: 'local-only',
});

// One browser test file's world: a temporary HOME with its configuration and workspace
// documents, a private Secret Service, `ombrel serve` and Chromium. Options:
//   prefix     the temporary folder's name prefix
//   config     (home) => configuration to write, or null for none (default: onboardedConfig)
//   documents  { "income/w2-acme": {...} } written under ~/Taxes/data as JSON
//   prepare    async ({ home, env }) => {} runs before the server starts; it may add to env
//              (a stand-in program's folder on PATH, a local model's address)
//   secretService  false to run without a key store (default true)
//   browserArgs  more Chromium switches (a fake microphone, for example)
// `open(options)` opens a fenced page on the application; `openApp` also waits for the main
// window. `stop()` undoes everything; call it from `after`.
export async function startSession(options = {}) {
  const {
    prefix = 'ombrel-browser-',
    config = onboardedConfig,
    documents = {},
    prepare,
    secretService = true,
    browserArgs = [],
  } = options;
  const { home, remove } = makeHome(prefix);
  const workspace = join(home, 'Taxes');
  const data = join(workspace, 'data');
  const session = { home, workspace, data, secrets: null, server: null, browser: null };
  try {
    if (config) writeConfig(home, typeof config === 'function' ? config(home) : config);
    for (const [name, document] of Object.entries(documents)) {
      const path = join(data, `${name}.json`);
      mkdirSync(dirname(path), { recursive: true });
      writeFileSync(path, typeof document === 'string' ? document : JSON.stringify(document, null, 2));
    }
    if (secretService) {
      session.secrets = await startSecretService(home);
      session.env = session.secrets.env;
    } else {
      session.env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, '.local', 'share') };
    }
    if (prepare) await prepare({ home, env: session.env, data, workspace });
    session.server = await startServer(session.env);
    session.browser = await launchBrowser(browserArgs);
  } catch (error) {
    await stopSession(session, remove);
    throw error;
  }
  session.invoke = (name, args) => session.server.invoke(name, args);
  session.open = async (pageOptions = {}) => {
    const opened = await openPage(session.browser, session.server.origin, pageOptions);
    await opened.page.goto(session.server.address);
    return opened;
  };
  session.openApp = async (pageOptions = {}) => {
    const opened = await session.open(pageOptions);
    await opened.page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
    return opened;
  };
  // A new server on the same HOME, as after quitting and starting the application again.
  session.restartServer = async () => {
    await session.server.stop();
    session.server = await startServer(session.env);
  };
  session.stop = () => stopSession(session, remove);
  return session;
}

async function stopSession(session, remove) {
  await session.browser?.close();
  await session.server?.stop();
  session.secrets?.stop();
  remove();
}

// A one-page PDF in Helvetica with one text line per entry of `lines` and a correct
// cross-reference table; write it with the 'latin1' encoding.
export function textPdf(lines) {
  const text = lines.map((line) => `(${line}) Tj T*`).join('\n');
  const content = `BT /F1 12 Tf 16 TL 54 740 Td\n${text}\nET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let pdf = '%PDF-1.4\n';
  const offsets = objects.map((body, index) => {
    const offset = pdf.length;
    pdf += `${index + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) pdf += `${String(offset).padStart(10, '0')} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return pdf;
}
