// The tagged logger of the front end. Every line is "[scope] message" (plus the data as JSON)
// on the web view's console; with debug logging switched on the same line is appended to
// "ombrel.log" in the application log folder through the host's log plug-in.
//
// The switch is the `debugLogging` key of the store file "settings.json". It is read once per
// run (a failed read counts as off) and then kept; `setDebugLogging` changes both.
import { invoke } from '../bridge';

export type LogLevel = 'info' | 'warn' | 'error' | 'debug';

// The log plug-in's numeric levels.
const PLUGIN_LEVEL: Record<LogLevel, number> = { debug: 2, info: 3, warn: 4, error: 5 };

let debugEnabled: boolean | null = null;
let debugRead: Promise<boolean> | null = null;

function readDebugSwitch(): Promise<boolean> {
  if (debugEnabled !== null) return Promise.resolve(debugEnabled);
  if (!debugRead) {
    debugRead = invoke('is_debug_logging_enabled')
      .then(
        (value) => value === true,
        () => false,
      )
      .then((value) => {
        if (debugEnabled === null) debugEnabled = value;
        return debugEnabled;
      });
  }
  return debugRead;
}

export function formatLogLine(scope: string, message: string, data?: unknown): string {
  let line = `[${scope}] ${message}`;
  if (data !== undefined) {
    let text: string;
    try {
      text = data instanceof Error ? JSON.stringify(data.message) : JSON.stringify(data);
    } catch {
      text = String(data);
    }
    line += ` ${text}`;
  }
  return line;
}

function write(level: LogLevel, scope: string, message: string, data?: unknown): void {
  const line = formatLogLine(scope, message, data);
  const consoleWriter = level === 'debug' ? console.debug : console[level];
  consoleWriter(line);
  void readDebugSwitch().then((on) => {
    if (!on) return;
    invoke('plugin:log|log', { level: PLUGIN_LEVEL[level], message: line }).catch(() => undefined);
  });
}

export const appLog = {
  info: (scope: string, message: string, data?: unknown) => write('info', scope, message, data),
  warn: (scope: string, message: string, data?: unknown) => write('warn', scope, message, data),
  error: (scope: string, message: string, data?: unknown) => write('error', scope, message, data),
  debug: (scope: string, message: string, data?: unknown) => write('debug', scope, message, data),
};

export async function setDebugLogging(on: boolean): Promise<void> {
  debugEnabled = on;
  await invoke('set_debug_logging', { enabled: on });
}

export function isDebugLoggingEnabled(): Promise<boolean> {
  return readDebugSwitch();
}

export function getLogDirPath(): Promise<string> {
  return invoke('get_log_dir_path');
}

export async function readRecentLogLines(count = 200): Promise<string> {
  try {
    const text = await invoke('read_recent_log_lines', { count });
    return typeof text === 'string' ? text : '';
  } catch {
    return '';
  }
}
