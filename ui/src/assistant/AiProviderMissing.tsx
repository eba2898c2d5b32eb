// Said in place of an AI action when no provider can answer: what is missing and the way to
// AI Settings.
import { eventBus, NAVIGATE_TO } from '../frame/eventBus';
import { NO_AI_PROVIDER } from './aiProvider';

export function AiProviderMissing() {
  return (
    <div className="ai-missing" role="status">
      <strong>{NO_AI_PROVIDER}</strong>
      <span>Install the Claude CLI, or enter an OpenRouter or Anthropic API key in AI Settings.</span>
      <button type="button" onClick={() => eventBus.emit(NAVIGATE_TO, 'settings')}>
        Open AI Settings
      </button>
    </div>
  );
}
