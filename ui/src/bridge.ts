// The one way the screens reach the machine. `invoke(name, args)` calls an operation of the
// host's command table and resolves with its JSON result, or rejects with the host's plain
// error string, unchanged, for the screen to show or log. Host events ("data:saved",
// "ocr-install-log", "extraction-progress", file-watch and child-process channels) arrive through `listen`.
//
// Two transports, picked once:
// - the window: the host injects `window.__OMBREL_HOST__` (over Qt WebChannel) before the page runs;
// - browser mode: HTTP to the local server, the per-run token in the X-Ombrel-Token header,
//   host events as a server-sent event stream.

import type { AgentTask } from './assistant/agentTasks';
import type { AdvisorAnswer, AdvisorView } from './assistant/taxAdvisor';
import type { ChecklistFile, ChecklistStats } from './assistant/checklist';
import type { ReviewResult } from './agents/review';
import type { ReturnResult } from './forms/ExportDialog';
import type { PacketPreview } from './forms/PacketPreview';
import type { DeductionComparison, DependentCounts } from './forms/review/ComputedBlocks';
import type { SectionDefinition } from './forms/review/sectionDefinition';
import type { ReturnComputation } from './forms/returnComputation';
import type { AppConfig } from './frame/appConfig';
import { eventBus } from './frame/eventBus';
import type { ExtractionResult } from './intake/extraction';
import type { OcrStatus } from './intake/ocr';
import type { PreviousReturnImport, WorkingFolder } from './frame/onboarding/onboardingData';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type Args = Record<string, unknown>;
export type EventHandler = (payload: Json) => void;

type NoArgs = Record<string, never>;
interface Command<A, R> {
  args: A;
  result: R;
}

export interface DirectoryEntry {
  name: string;
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
}

export interface DialogOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
  filters?: { name: string; extensions: string[] }[];
}

// Every operation of the host's command table the screens call: its name, the arguments it
// takes and what it answers. `invoke` accepts only these, so a misspelt name or a wrong
// argument is a type error, not a runtime "unknown command".
export interface Commands {
  // the application configuration and the workspace
  load_app_config: Command<NoArgs, AppConfig>;
  set_app_config_value: Command<{ key: string; value?: unknown }, AppConfig>;
  reset_app_config: Command<NoArgs, null>;
  get_user_config_path: Command<NoArgs, string>;
  get_user_config_dir: Command<NoArgs, string>;
  complete_onboarding: Command<{ workingDirectory: string; mode: string; taxYear: number; create?: boolean }, null>;
  workspace_root: Command<NoArgs, string>;
  is_onboarded: Command<NoArgs, boolean>;
  load_onboarding_draft: Command<NoArgs, Json>;
  save_onboarding_draft: Command<{ step: string; data: Json }, null>;
  clear_onboarding_draft: Command<NoArgs, null>;
  // the first-run wizard
  check_working_directory: Command<{ path: string }, WorkingFolder>;
  use_existing_workspace: Command<{ path: string }, WorkingFolder>;
  import_previous_return: Command<{ path: string; password?: string; data: Json }, PreviousReturnImport>;
  keep_dropped_return: Command<{ name: string; content: string }, string>;
  finish_onboarding: Command<
    { workingDirectory: string; data: Json },
    { workingDirectory: string; checklistPath: string; checklistSource: string }
  >;
  set_workspace_root: Command<{ path: string; create?: boolean }, string>;
  read_document: Command<{ name: string }, Json>;
  write_document: Command<{ name: string; value: Json }, null>;
  save_document_fields: Command<{ name: string; values: Record<string, Json> }, null>;
  list_documents: Command<{ folder: string }, string[]>;
  // logging
  set_debug_logging: Command<{ enabled: boolean }, null>;
  is_debug_logging_enabled: Command<NoArgs, boolean>;
  get_log_dir_path: Command<NoArgs, string>;
  read_recent_log_lines: Command<{ count: number }, string>;
  // the tax return
  check_rules_update: Command<NoArgs, { updateAvailable?: boolean; currentVersion?: string; latestVersion?: string }>;
  compute_return: Command<NoArgs, ReturnComputation>;
  generate_tax_return: Command<{ exportRoot: string; create?: boolean }, ReturnResult>;
  export_for_tax_pro: Command<{ exportRoot: string; create?: boolean }, { files: string[] }>;
  // the data-entry document types
  document_types: Command<NoArgs, Json[]>;
  document_type: Command<{ id: string }, Json>;
  document_type_for_income_document: Command<{ name: string; documentType?: string }, Json>;
  document_type_for_checklist_item: Command<{ text: string }, Json>;
  // the document checklist (edits apply to the file as it is now and answer with the result)
  checklist_read: Command<NoArgs, ChecklistFile>;
  checklist_stats: Command<NoArgs, ChecklistStats>;
  checklist_write: Command<{ text: string }, ChecklistFile>;
  checklist_toggle: Command<{ line: number; item: string }, ChecklistFile>;
  checklist_add: Command<{ section?: string; item: string }, ChecklistFile>;
  checklist_remove: Command<{ line: number; item: string }, ChecklistFile>;
  checklist_check_section: Command<{ section: string; checked: boolean }, ChecklistFile>;
  checklist_move: Command<{ from: number; to: number }, ChecklistFile>;
  checklist_watch: Command<NoArgs, null>;
  // the AI Tax Advisor page's profile
  tax_advisor_view: Command<NoArgs, AdvisorView>;
  // the assistant's tools, shared by the chat panel and the voice session
  assistant_tool_declarations: Command<NoArgs, Json[]>;
  execute_assistant_tool: Command<
    { name: string; args?: Record<string, unknown>; masked?: boolean },
    { success: boolean; message: string; data?: Json }
  >;
  redact_pii: Command<{ value: Json }, Json>;
  // the voice advisor's live endpoint (scheme, host and port)
  gemini_live_endpoint: Command<NoArgs, string>;
  tax_advisor_answer: Command<{ questionId: string; value: Json }, AdvisorAnswer>;
  supported_tax_years: Command<NoArgs, number[]>;
  run_review: Command<NoArgs, ReviewResult>;
  // the return review's editing sections and the packet preview
  review_section: Command<{ section: string }, SectionDefinition>;
  deduction_comparison: Command<NoArgs, DeductionComparison>;
  dependent_counts: Command<NoArgs, DependentCounts>;
  age_65_or_older: Command<{ dateOfBirth: string; taxYear: number }, boolean | null>;
  packet_preview: Command<{ width: number; first?: number; count?: number }, PacketPreview>;
  review_progress: Command<NoArgs, Record<string, boolean>>;
  // the assistant and reading documents
  ai_provider_info: Command<NoArgs, { id?: string; name?: string; ready?: boolean }>;
  chat_turn: Command<{ messages: { role: string; content: string }[]; requestId?: string }, { reply: string }>;
  run_streaming_completion: Command<
    { prompt: string; requestId: string },
    { stdout: string; stderr: string; code: number }
  >;
  stop_ai_request: Command<{ requestId: string }, null>;
  agent_tasks: Command<NoArgs, AgentTask[]>;
  reset_ai_provider: Command<NoArgs, null>;
  probe_ocr_capability: Command<NoArgs, OcrStatus>;
  install_ocr_support: Command<NoArgs, null>;
  parse_document: Command<{ path: string; password?: string }, ExtractionResult>;
  parse_text_with_ai: Command<{ text: string }, ExtractionResult>;
  // the desktop shell's plug-ins
  'plugin:event|listen': Command<{ event: string; handler: number }, number>;
  'plugin:event|unlisten': Command<{ event: string; eventId: Json }, null>;
  'plugin:event|emit': Command<{ event: string; payload?: unknown }, null>;
  'plugin:log|log': Command<{ level: number; message: string }, null>;
  'plugin:fs|exists': Command<{ path: string }, boolean>;
  'plugin:fs|read_text_file': Command<{ path: string }, string>;
  'plugin:fs|write_text_file': Command<{ path: string; data: string }, null>;
  'plugin:fs|mkdir': Command<{ path: string; options: { recursive: boolean } }, null>;
  'plugin:fs|read_dir': Command<{ path: string }, DirectoryEntry[]>;
  'plugin:fs|read_file': Command<{ path: string }, string>;
  'plugin:fs|copy_file': Command<{ fromPath: string; toPath: string }, null>;
  'plugin:fs|watch': Command<{ paths: string[]; options: { delayMs: number }; onEvent: string }, number>;
  'plugin:fs|unwatch': Command<{ rid: number }, null>;
  'plugin:path|resolve_directory': Command<{ directory: 'home' | 'appLog' }, string>;
  'plugin:dialog|open': Command<{ options: DialogOptions }, string | string[] | null>;
  'plugin:shell|open': Command<{ path: string }, null>;
}

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K]['args'];
export type CommandResult<K extends CommandName> = Commands[K]['result'];
// Commands without arguments may be called without an argument object.
type ArgsParameter<K extends CommandName> =
  NoArgs extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

interface InjectedHost {
  invoke(name: string, args: Args): Promise<Json>;
  onEvent(handler: (event: string, payload: Json) => void): void;
}

declare global {
  interface Window {
    __OMBREL_HOST__?: InjectedHost;
  }
}

export type TransportKind = 'window' | 'browser';

const TOKEN_KEY = 'ombrel-token';
const TOKEN_HEADER = 'X-Ombrel-Token';

// ---- host events: every one is published on the front end's one bus, where the screens'
// handlers receive it (in order; one failing handler does not stop the others) ----

function dispatch(event: string, payload: Json): void {
  eventBus.emit(event, payload);
}

// ---- browser mode ----

function browserToken(): string {
  const fromAddress = new URLSearchParams(window.location.search).get('token');
  if (fromAddress) {
    sessionStorage.setItem(TOKEN_KEY, fromAddress);
    // Keep the token out of the visible address and the history.
    const url = new URL(window.location.href);
    url.searchParams.delete('token');
    window.history.replaceState(null, '', url.toString());
    return fromAddress;
  }
  return sessionStorage.getItem(TOKEN_KEY) ?? '';
}

let token = '';
let eventStreamStarted = false;

async function httpInvoke(name: string, args: Args): Promise<Json> {
  let response: Response;
  try {
    response = await fetch(`/invoke/${encodeURIComponent(name)}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', [TOKEN_HEADER]: token },
      body: JSON.stringify(args ?? {}),
    });
  } catch (error) {
    throw `Ombrel is not reachable: ${String(error)}`;
  }
  const text = await response.text();
  if (!response.ok) throw text;
  return text === '' ? null : (JSON.parse(text) as Json);
}

// Reads "event:"/"data:" frames from the server's stream. fetch (not EventSource) so the token
// travels in a header like every other request.
async function readEventStream(): Promise<void> {
  for (let delayMs = 500; ; delayMs = Math.min(delayMs * 2, 10_000)) {
    try {
      const response = await fetch('/events', { headers: { [TOKEN_HEADER]: token, Accept: 'text/event-stream' } });
      if (!response.ok || !response.body) throw new Error(`status ${response.status}`);
      delayMs = 500;
      const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
      let buffer = '';
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        buffer += value;
        let end: number;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const frame = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          let event = 'message';
          const data: string[] = [];
          for (const line of frame.split('\n')) {
            if (line.startsWith('event:')) event = line.slice(6).trim();
            else if (line.startsWith('data:')) data.push(line.slice(5).replace(/^ /, ''));
          }
          if (data.length > 0) dispatch(event, JSON.parse(data.join('\n')) as Json);
        }
      }
    } catch {
      // The server went away or restarted: try again shortly.
    }
    await new Promise((resolve) => setTimeout(resolve, delayMs));
  }
}

// ---- the transport ----

export function transportKind(): TransportKind {
  return window.__OMBREL_HOST__ ? 'window' : 'browser';
}

let windowEventsHooked = false;

function ensureEvents(): void {
  if (transportKind() === 'window') {
    if (!windowEventsHooked) {
      windowEventsHooked = true;
      window.__OMBREL_HOST__!.onEvent(dispatch);
    }
    return;
  }
  if (!eventStreamStarted) {
    eventStreamStarted = true;
    void readEventStream();
  }
}

function send(name: string, args: Args): Promise<Json> {
  const host = window.__OMBREL_HOST__;
  if (host) return host.invoke(name, args);
  if (!token) token = browserToken();
  return httpInvoke(name, args);
}

export function invoke<K extends CommandName>(name: K, ...[args]: ArgsParameter<K>): Promise<CommandResult<K>> {
  return send(name, (args ?? {}) as Args) as Promise<CommandResult<K>>;
}

// Starts the delivery of the host's events onto the front end's bus (once; later calls do
// nothing). Every host event reaches the bus whether or not a screen listens for it.
export function connectHostEvents(): void {
  if (transportKind() === 'browser' && !token) token = browserToken();
  ensureEvents();
}

// Subscribes `handler` to a host event on the bus; the returned function unsubscribes.
export async function listen(event: string, handler: EventHandler): Promise<() => void> {
  connectHostEvents();
  const stop = eventBus.on(event, handler as (payload: unknown) => void);
  let eventId: Json = null;
  try {
    eventId = await invoke('plugin:event|listen', { event, handler: 0 });
  } catch {
    // Bookkeeping only: events reach the page whether or not the host recorded the listener.
  }
  return () => {
    stop();
    if (eventId !== null) void invoke('plugin:event|unlisten', { event, eventId }).catch(() => undefined);
  };
}

// A private channel for operations that report progress (file watching, streamed processes):
// its name goes to the host, which emits on it.
export async function channel(handler: EventHandler): Promise<{ name: string; close: () => void }> {
  const name = `channel:${crypto.randomUUID()}`;
  const close = await listen(name, handler);
  return { name, close };
}

// ---- typed helpers for the operations most screens use ----

export const fs = {
  exists: (path: string) => invoke('plugin:fs|exists', { path }),
  readTextFile: (path: string) => invoke('plugin:fs|read_text_file', { path }),
  writeTextFile: (path: string, data: string) => invoke('plugin:fs|write_text_file', { path, data }),
  mkdir: (path: string, recursive = true) => invoke('plugin:fs|mkdir', { path, options: { recursive } }),
  readDir: (path: string) => invoke('plugin:fs|read_dir', { path }),
  readFile: async (path: string): Promise<Uint8Array> => {
    const base64 = await invoke('plugin:fs|read_file', { path });
    return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  },
  copyFile: (fromPath: string, toPath: string) => invoke('plugin:fs|copy_file', { fromPath, toPath }),
  // Calls `onChange` with {type, paths} until the returned function is called.
  watch: async (paths: string[], onChange: EventHandler, delayMs = 1000): Promise<() => void> => {
    const events = await channel(onChange);
    try {
      const rid = await invoke('plugin:fs|watch', { paths, options: { delayMs }, onEvent: events.name });
      return () => {
        events.close();
        void invoke('plugin:fs|unwatch', { rid }).catch(() => undefined);
      };
    } catch (error) {
      events.close();
      throw error;
    }
  },
};

export const paths = {
  homeDir: () => invoke('plugin:path|resolve_directory', { directory: 'home' }),
  appLogDir: () => invoke('plugin:path|resolve_directory', { directory: 'appLog' }),
};

// Native dialogs exist only in the window; in browser mode `openDialog` rejects and the
// screen asks for a typed path instead.
export const dialogs = {
  available: () => transportKind() === 'window',
  open: (options: DialogOptions) => invoke('plugin:dialog|open', { options }),
};

export const shell = {
  open: (path: string) => invoke('plugin:shell|open', { path }),
};
