// Agent task runs: one-off instructions streamed through the selected AI provider. The runs live
// for as long as the application runs, newest first, and keep streaming while the page is closed.
import { useSyncExternalStore } from 'react';
import { invoke, listen, type Json } from '../bridge';
import { makeRunId } from './aiProvider';

export interface AgentTask {
  id: string;
  title: string;
  icon: string;
  description: string;
  disabled: boolean;
  disabledReason?: string;
  prompt: string;
}

export type AgentTaskStatus = 'running' | 'completed' | 'failed';

export interface AgentTaskRun {
  id: string;
  prompt: string;
  status: AgentTaskStatus;
  output: string;
  startedAt: Date;
  completedAt?: Date;
}

export const CUSTOM_TASK_ID = 'custom';
export const STOPPED_LINE = 'Stopped.';

let runs: AgentTaskRun[] = [];
const listeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useAgentTaskRuns(): AgentTaskRun[] {
  return useSyncExternalStore(subscribe, () => runs);
}

// Changes a run that is still running; a finished or stopped run takes no more updates.
function updateRunning(id: string, change: (run: AgentTaskRun) => AgentTaskRun): void {
  let changed = false;
  runs = runs.map((run) => {
    if (run.id !== id || run.status !== 'running') return run;
    changed = true;
    return change(run);
  });
  if (changed) listeners.forEach((listener) => listener());
}

function chunkOf(payload: Json, id: string): string | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
  return payload.requestId === id && typeof payload.chunk === 'string' ? payload.chunk : null;
}

export async function runAgentTask(taskId: string, prompt: string): Promise<void> {
  const id = makeRunId(taskId);
  runs = [{ id, prompt, status: 'running', output: '', startedAt: new Date() }, ...runs];
  listeners.forEach((listener) => listener());

  let stopListening: () => void = () => undefined;
  try {
    stopListening = await listen('ai:chunk', (payload) => {
      const chunk = chunkOf(payload, id);
      if (chunk !== null) updateRunning(id, (run) => ({ ...run, output: run.output + chunk }));
    });
    // Only the prompt is sent: no workspace data is attached to a task.
    const result = await invoke('run_streaming_completion', { prompt, requestId: id });
    updateRunning(id, (run) =>
      result.code === 0
        ? // The whole reply: pieces still on their way through the event stream change nothing.
          { ...run, output: result.stdout, status: 'completed', completedAt: new Date() }
        : {
            ...run,
            output: `${run.output}\n[stderr] ${result.stderr}`,
            status: 'failed',
            completedAt: new Date(),
          },
    );
  } catch (error) {
    updateRunning(id, (run) => ({
      ...run,
      output: `${run.output}\nError: ${String(error)}`,
      status: 'failed',
      completedAt: new Date(),
    }));
  } finally {
    stopListening();
  }
}

// Stops a running task: it is marked failed at once and no more pieces are shown.
export function stopAgentTask(id: string): void {
  void invoke('stop_ai_request', { requestId: id }).catch(() => undefined);
  updateRunning(id, (run) => ({
    ...run,
    output: run.output ? `${run.output}\n${STOPPED_LINE}` : STOPPED_LINE,
    status: 'failed',
    completedAt: new Date(),
  }));
}

// The provider badge: the configured choice's label, or the general name when none is chosen.
export function providerBadgeLabel(aiProvider: unknown): string {
  if (typeof aiProvider !== 'string' || aiProvider === '') return 'Configured AI Provider';
  switch (aiProvider) {
    case 'claude-cli':
      return 'Claude CLI';
    case 'openrouter':
      return 'OpenRouter';
    case 'anthropic':
      return 'Anthropic API';
    default:
      return aiProvider;
  }
}
