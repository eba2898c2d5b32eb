import { describe, expect, it } from 'vitest';
import {
  identifierMessage,
  maskSsn,
  newRow,
  readAmount,
  showAmount,
  showEin,
  showSsn,
  digitsOnly,
} from '../../src/forms/review/fieldText';

describe('what people type into an amount field', () => {
  it.each([
    ['dollar sign and thousands separators', '$1,234.50', 1234.5],
    ['a pasted figure with cents', '42,000.00', 42000],
    ['a plain number', '1200', 1200],
    ['a loss', '-300', -300],
    ['spaces around it', '  75 ', 75],
    ['an emptied field', '', null],
    ['letters only', 'abc', Number.NaN],
    ['two points', '1.2.3', Number.NaN],
    ['a minus sign inside', '12-5', Number.NaN],
  ])('%s', (_name, text, stored) => {
    expect(readAmount(text)).toBe(stored);
  });

  it.each([
    [1234.5, '$1,234.50'],
    [-71.5, '-$71.50'],
    [0, '$0.00'],
    [undefined, ''],
  ])('shows %s as %s', (value, shown) => {
    expect(showAmount(value)).toBe(shown);
  });
});

describe('identifiers', () => {
  it.each([
    ['123-45-6789', '123456789', '123-45-6789', '•••-••-6789', null],
    ['12345678', '12345678', '123-45-678', '•••-••-678', 'SSN must be 9 digits'],
    ['1234567890', '123456789', '123-45-6789', '•••-••-6789', null],
  ])('SSN typed as %s', (typed, digits, focused, masked, message) => {
    expect(digitsOnly(typed)).toBe(digits);
    expect(showSsn(digits)).toBe(focused);
    expect(maskSsn(digits)).toBe(masked);
    expect(identifierMessage('ssn', digits)).toBe(message);
  });

  it('shows an EIN with a hyphen after the second digit', () => {
    expect(showEin('123456789')).toBe('12-3456789');
    expect(identifierMessage('ein', '1234')).toBe('EIN must be 9 digits');
  });
});

it('starts a new list row with a fresh id and the fields\u2019 defaults only', () => {
  const fields = [
    { name: 'term', label: 'Holding period', type: 'select' as const, default: 'long' },
    { name: 'proceeds', label: 'Proceeds', type: 'currency' as const },
  ];
  const first = newRow(fields);
  const second = newRow(fields);
  expect(Object.keys(first).sort()).toEqual(['id', 'term']);
  expect(first.term).toBe('long');
  expect(first.id).not.toBe(second.id);
});
