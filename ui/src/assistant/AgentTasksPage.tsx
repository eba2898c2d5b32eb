// The Agent Tasks page: read-only analysis tasks and custom instructions run through the
// selected AI provider, their output shown as it arrives.
import { useEffect, useState, type FormEvent } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { invoke } from '../bridge';
import { appLog } from '../frame/appLog';
import { loadAppConfig } from '../frame/appConfig';
import './AgentTasksPage.css';
import { AiProviderMissing } from './AiProviderMissing';
import { useAiProviderStatus } from './aiProvider';
import {
  CUSTOM_TASK_ID,
  providerBadgeLabel,
  runAgentTask,
  stopAgentTask,
  useAgentTaskRuns,
  type AgentTask,
  type AgentTaskRun,
} from './agentTasks';

// A model's output is shown, never followed: links stay text (a click would take the window away
// from the application) and images are not fetched.
const OUTPUT_COMPONENTS: Components = {
  a: ({ children }) => <span className="output-link">{children}</span>,
  img: ({ alt }) => <span>{alt ?? ''}</span>,
};

function localTime(date: Date): string {
  return date.toLocaleTimeString();
}

function RunCard({ run }: { run: AgentTaskRun }) {
  return (
    <article className={`agent-run ${run.status}`} aria-label={run.prompt}>
      <header>
        <span className="status-dot" aria-hidden="true" />
        <span className="status-word">{run.status}</span>
        <span className="run-times">
          {localTime(run.startedAt)} → {run.completedAt ? localTime(run.completedAt) : '…'}
        </span>
        {run.status === 'running' && (
          <button type="button" className="stop" onClick={() => stopAgentTask(run.id)}>
            Stop
          </button>
        )}
      </header>
      <p className="run-prompt">{run.prompt}</p>
      <div className="run-output" aria-label="Task output">
        <Markdown remarkPlugins={[remarkGfm]} components={OUTPUT_COMPONENTS}>
          {run.output}
        </Markdown>
      </div>
    </article>
  );
}

// What the page showed last, so that coming back shows it at once while it is asked again (the
// tax year or the provider may have changed meanwhile).
let lastTasks: AgentTask[] = [];
let lastBadge = providerBadgeLabel(undefined);

export function AgentTasksPage() {
  const runs = useAgentTaskRuns();
  const provider = useAiProviderStatus();
  const [tasks, setTasks] = useState<AgentTask[]>(lastTasks);
  const [badge, setBadge] = useState(lastBadge);
  const [instruction, setInstruction] = useState('');

  useEffect(() => {
    let live = true;
    invoke('agent_tasks').then(
      (catalogue) => {
        lastTasks = catalogue;
        if (live) setTasks(catalogue);
      },
      (error: unknown) => appLog.warn('agents', 'loading the tasks failed:', String(error)),
    );
    loadAppConfig().then(
      (config) => {
        lastBadge = providerBadgeLabel(config?.aiProvider);
        if (live) setBadge(lastBadge);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  const runCustom = (event: FormEvent) => {
    event.preventDefault();
    const prompt = instruction.trim();
    if (!prompt) return;
    void runAgentTask(CUSTOM_TASK_ID, prompt);
    setInstruction('');
  };

  return (
    <div className="agent-tasks-page">
      <header className="page-header">
        <div>
          <h1>Agent Tasks</h1>
          <p>Run read-only tax analysis tasks via your active AI provider (PII automatically redacted)</p>
        </div>
        <span className="provider-badge">Provider: {badge}</span>
      </header>
      {provider?.ready === false && <AiProviderMissing />}
      <div className="agent-task-grid">
        {tasks.map((task) => (
          <button
            key={task.id}
            type="button"
            className="agent-task"
            disabled={task.disabled}
            title={task.disabled ? task.disabledReason : undefined}
            onClick={() => void runAgentTask(task.id, task.prompt)}
          >
            <span className="icon" aria-hidden="true">
              {task.icon}
            </span>
            <span className="title">{task.title}</span>
            <span className="detail">{task.disabled ? task.disabledReason : task.description}</span>
          </button>
        ))}
      </div>
      <form className="agent-custom" onSubmit={runCustom}>
        <input
          type="text"
          value={instruction}
          placeholder="Or type a custom instruction for the agent..."
          aria-label="Custom agent instruction"
          onChange={(event) => setInstruction(event.target.value)}
        />
        <button type="submit" className="primary" disabled={!instruction.trim()}>
          Run
        </button>
      </form>
      <section className="agent-runs" aria-label="Task runs">
        {runs.length === 0 ? (
          <p className="empty">No tasks yet. Click an action above to get started.</p>
        ) : (
          runs.map((run) => <RunCard key={run.id} run={run} />)
        )}
      </section>
    </div>
  );
}
