import { PlaceholderPage } from '../frame/PlaceholderPage';

export function AgentTasksPage() {
  return (
    <PlaceholderPage title="Agent Tasks">
      Tasks the assistant can run on your documents and return will be listed here.
    </PlaceholderPage>
  );
}
