import { describe, expect, it } from 'vitest';
import { capabilityFrom, ocrReady } from '../../src/intake/ocr';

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

describe('ocrReady', () => {
  it.each([
    ['the built-in engine alone', { builtin_ok: true, builtin_version: '5.3.0', platform: 'linux' }, true],
    [
      'the whole python route without the built-in engine',
      { python_path: '/usr/bin/python3', pil_ok: true, pytesseract_ok: true, tesseract_ok: true },
      true,
    ],
    [
      'python3 without Pillow and no built-in engine',
      { python_path: '/usr/bin/python3', pil_ok: false, builtin_ok: false },
      false,
    ],
  ])('%s', (_name, status, ready) => {
    expect(ocrReady(capabilityFrom(status))).toBe(ready);
  });

  it('tells python3 found apart from python3 with Pillow', () => {
    expect(capabilityFrom({ python_path: '/usr/bin/python3', pil_ok: false })).toMatchObject({
      pythonFound: true,
      python: false,
    });
  });
});
