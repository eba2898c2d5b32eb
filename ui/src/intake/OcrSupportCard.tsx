// Settings, block 4: whether OCR for scanned documents is ready, and the way to set it up.
export function OcrSupportCard({ available, onConfigure }: { available: boolean | null; onConfigure: () => void }) {
  const state = available === null ? 'Checking…' : available ? 'Installed and ready' : 'Not installed';
  return (
    <section className="settings-block ocr-card" aria-labelledby="settings-ocr">
      <h2 id="settings-ocr">OCR support</h2>
      <p data-testid="ocr-state">{state}</p>
      <button type="button" onClick={onConfigure}>
        Configure
      </button>
    </section>
  );
}
