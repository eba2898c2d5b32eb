import { PlaceholderPage } from '../frame/PlaceholderPage';

export function VoicePage() {
  return (
    <PlaceholderPage title="Voice Advisor">
      Talk through your return with the voice advisor. The voice session is not available in this version yet.
    </PlaceholderPage>
  );
}
