// Reading a document through the host's extraction pipeline. The result's shape is the host's
// ExtractionResult; progress arrives as "extraction-progress" host events while it runs.
import { invoke, listen, type Json } from '../bridge';

export const EXTRACTION_PROGRESS = 'extraction-progress';

export interface ExtractionResult {
  documentType: string;
  extractedData: { [key: string]: Json };
  confidence: number;
  method: 'acroform' | 'text-extraction' | 'ocr' | 'csv' | 'spreadsheet';
  rawText?: string;
}

export interface ExtractionProgress {
  path: string;
  stage: string;
  page: number;
  pages: number;
  message: string;
}

// The markers callers act on: a raw text that mentions a password asks the user for one.
export const needsPassword = (result: ExtractionResult) => /password|encrypted|decrypt/i.test(result.rawText ?? '');
export const wrongPassword = (result: ExtractionResult) => (result.rawText ?? '').includes('password incorrect');

export async function parseDocument(
  path: string,
  password: string | undefined,
  onProgress: (progress: ExtractionProgress) => void,
): Promise<ExtractionResult> {
  const stop = await listen(EXTRACTION_PROGRESS, (payload) => {
    const progress = payload as unknown as ExtractionProgress;
    // The host reports the path resolved ("~" expanded, links followed): match on the file name.
    const name = path.split('/').pop() ?? path;
    if (progress && typeof progress.path === 'string' && progress.path.split('/').pop() === name) onProgress(progress);
  });
  try {
    return await invoke('parse_document', password === undefined ? { path } : { path, password });
  } finally {
    stop();
  }
}
