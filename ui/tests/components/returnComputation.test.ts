import { describe, expect, it, vi } from 'vitest';

vi.mock('../../src/bridge', () => ({ invoke: () => Promise.reject(new Error('no host')) }));
const { lineAmount, wholeDollars } = await import('../../src/forms/returnComputation');

describe('amounts on screen', () => {
  it.each([
    [5071.5, '$5,071.5', '$5,072'],
    [60000, '$60,000', '$60,000'],
    [-71.5, '($71.5)', '$72'],
    [0.499, '$0.5', '$0'],
    [1234.567, '$1,234.57', '$1,235'],
    [null, '—', '—'],
    [Number.NaN, '—', '—'],
  ])('%s', (amount, line, whole) => {
    expect(lineAmount(amount)).toBe(line);
    expect(wholeDollars(amount)).toBe(whole);
  });
});
