import { describe, expect, it } from 'vitest';
import { capabilityFrom } from '../../src/intake/ocr';

describe('capabilityFrom', () => {
  it.each([
    [
      'everything found and importing',
      {
        python_path: '/usr/bin/python3',
        pil_ok: true,
        pytesseract_ok: true,
        tesseract_ok: true,
        tesseract_path: '/usr/bin/tesseract',
      },
      { python: true, pytesseract: true, tesseract: true, brewAvailable: false },
    ],
    [
      'pillow imports but no python path is not python',
      { python_path: '', pil_ok: true, pytesseract_ok: true, tesseract_ok: true },
      { python: false, pytesseract: true, tesseract: true, brewAvailable: false },
    ],
    [
      'python without pillow, tesseract missing, Homebrew found',
      {
        python_path: '/usr/bin/python3',
        pil_ok: false,
        pytesseract_ok: true,
        tesseract_ok: false,
        brew_path: '/opt/homebrew/bin/brew',
      },
      { python: false, pytesseract: true, tesseract: false, brewAvailable: true },
    ],
  ])('%s', (_name, status, expected) => {
    expect(capabilityFrom(status)).toMatchObject(expected);
  });
});
