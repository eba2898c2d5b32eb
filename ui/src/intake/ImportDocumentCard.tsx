// Settings: "Import a document" — read a tax form, scan, text file or spreadsheet with the
// extraction pipeline and show what was found. Nothing is saved; this is where a user can see
// what Ombrel makes of a document before any screen uses the result.
import { useState, type FormEvent } from 'react';
import { dialogs, type Json } from '../bridge';
import { needsPassword, parseDocument, wrongPassword, type ExtractionResult } from './extraction';

const FILE_FILTERS = [
  {
    name: 'Tax documents',
    extensions: ['pdf', 'png', 'jpg', 'jpeg', 'tiff', 'bmp', 'txt', 'md', 'csv', 'xlsx', 'xls'],
  },
];
const MAX_SHOWN_ROWS = 50;

const METHOD_NAMES: Record<string, string> = {
  acroform: 'Form fields',
  'text-extraction': 'Page text read by the AI model',
  ocr: 'Character recognition, read by the AI model',
  csv: 'CSV table',
  spreadsheet: 'Workbook',
};

const cellText = (value: Json | undefined) =>
  value === undefined || value === null ? '' : typeof value === 'object' ? JSON.stringify(value) : String(value);

function ValuesTable({ data }: { data: { [key: string]: Json } }) {
  return (
    <table className="extraction-values">
      <thead>
        <tr>
          <th scope="col">Field</th>
          <th scope="col">Value</th>
        </tr>
      </thead>
      <tbody>
        {Object.entries(data).map(([key, value]) => (
          <tr key={key}>
            <th scope="row">{key}</th>
            <td>{cellText(value)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function RowsTable({ data }: { data: { [key: string]: Json } }) {
  const headers = Array.isArray(data.headers) ? data.headers.map(String) : [];
  const rows = Array.isArray(data.rows) ? (data.rows as { [key: string]: Json }[]) : [];
  return (
    <>
      <p>
        {rows.length} {rows.length === 1 ? 'row' : 'rows'}
        {typeof data.sheetName === 'string' && data.sheetName ? ` from the sheet “${data.sheetName}”` : ''}
        {rows.length > MAX_SHOWN_ROWS ? ` (the first ${MAX_SHOWN_ROWS} shown)` : ''}
      </p>
      <div className="extraction-rows">
        <table className="extraction-values">
          <thead>
            <tr>
              {headers.map((header) => (
                <th key={header} scope="col">
                  {header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.slice(0, MAX_SHOWN_ROWS).map((row, index) => (
              <tr key={index}>
                {headers.map((header) => (
                  <td key={header}>{cellText(row[header])}</td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </>
  );
}

function ResultView({ result }: { result: ExtractionResult }) {
  const found = Object.keys(result.extractedData).length > 0;
  const tabular = result.method === 'csv' || result.method === 'spreadsheet';
  return (
    <div className="extraction-result" data-testid="extraction-result">
      <dl className="extraction-summary">
        <dt>Type</dt>
        <dd>{result.documentType}</dd>
        <dt>Method</dt>
        <dd>{METHOD_NAMES[result.method] ?? result.method}</dd>
        <dt>Confidence</dt>
        <dd>{Math.round(result.confidence * 100)}%</dd>
      </dl>
      {found && (tabular ? <RowsTable data={result.extractedData} /> : <ValuesTable data={result.extractedData} />)}
      {!found && result.rawText && (
        <>
          <p>Nothing could be mapped to form fields. The text found:</p>
          <pre className="extraction-raw" aria-label="Text found">
            {result.rawText}
          </pre>
        </>
      )}
      {!found && !result.rawText && (
        <p>This kind of file cannot be read. Try a PDF, a scan, a text file or a spreadsheet.</p>
      )}
    </div>
  );
}

export function ImportDocumentCard() {
  const [path, setPath] = useState('');
  const [password, setPassword] = useState('');
  const [reading, setReading] = useState(false);
  const [progress, setProgress] = useState('');
  const [result, setResult] = useState<ExtractionResult | null>(null);
  const [error, setError] = useState('');
  const browserMode = !dialogs.available();

  const read = async (file: string, withPassword?: string) => {
    setReading(true);
    setError('');
    setResult(null);
    setProgress('Reading the document…');
    try {
      setResult(await parseDocument(file, withPassword, (update) => setProgress(update.message)));
    } catch (failure) {
      setError(`Error: ${failure instanceof Error ? failure.message : String(failure)}`);
    } finally {
      setReading(false);
      setProgress('');
    }
  };

  const choose = async () => {
    const chosen = await dialogs.open({ multiple: false, title: 'Import a document', filters: FILE_FILTERS });
    const file = Array.isArray(chosen) ? chosen[0] : chosen;
    if (!file) return;
    setPath(file);
    setPassword('');
    await read(file);
  };

  const submitPath = (event: FormEvent) => {
    event.preventDefault();
    const file = path.trim();
    if (!file || reading) return;
    setPassword('');
    void read(file);
  };

  const unlock = (event: FormEvent) => {
    event.preventDefault();
    if (!password || reading) return;
    void read(path.trim(), password);
  };

  const locked = result !== null && needsPassword(result);
  return (
    <section className="settings-block import-card" aria-labelledby="settings-import">
      <h2 id="settings-import">Import a document</h2>
      <p className="note">
        Read a tax form, a scan, a text file or a spreadsheet and see what Ombrel finds in it. Nothing is saved. Text
        that needs the AI model is sent with social security and employer numbers masked.
      </p>
      {browserMode ? (
        <form className="setting-row" onSubmit={submitPath}>
          <label htmlFor="import-path">File path</label>
          <input
            id="import-path"
            type="text"
            value={path}
            placeholder="/home/you/Documents/w2.pdf"
            onChange={(event) => setPath(event.target.value)}
            disabled={reading}
          />
          <button type="submit" className="primary" disabled={reading || !path.trim()}>
            Read document
          </button>
        </form>
      ) : (
        <div className="setting-row">
          <button type="button" className="primary" disabled={reading} onClick={() => void choose()}>
            Choose a file…
          </button>
          {path && <span className="setting-value">{path}</span>}
        </div>
      )}
      {reading && (
        <p role="status" className="extraction-progress">
          {progress}
        </p>
      )}
      {error && <p role="alert">{error}</p>}
      {locked && !reading && (
        <form className="setting-row extraction-password" onSubmit={unlock}>
          <p>
            <strong>PDF is password-protected</strong>
            {wrongPassword(result) ? ' — that password did not open it.' : '.'}
          </p>
          <label htmlFor="import-password">Password</label>
          <input
            id="import-password"
            type="password"
            autoComplete="off"
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
          <button type="submit" className="primary" disabled={!password}>
            Unlock
          </button>
        </form>
      )}
      {result && !reading && !locked && <ResultView result={result} />}
    </section>
  );
}
