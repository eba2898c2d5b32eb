// The shape of an editing section as the core describes it (`review_section`): the document it
// edits and its blocks, each a titled group of fields, a list of rows, or one of the views the
// core computes for it (the deduction comparison, the child-credit counts...).
import type { FieldDefinition } from './fieldText';

export interface ListTotal {
  label: string;
  field: string;
  minus?: string;
}

export interface ListDefinition {
  key: string;
  heading?: string;
  addLabel: string;
  rowTitle: string;
  emptyText: string;
  saveErrorTitle?: string;
  totals?: ListTotal[];
  totalsStyle?: 'inline';
  fields: FieldDefinition[];
}

export type BlockKind =
  | 'tax-year'
  | 'deduction-comparison'
  | 'deduction-method'
  | 'deduction-footnote'
  | 'child-credit'
  | 'savers-credit'
  | 'aca-months';

export interface BlockDefinition {
  kind?: BlockKind;
  title?: string;
  description?: string;
  note?: string;
  fields?: FieldDefinition[];
  list?: ListDefinition;
  showWhen?: { field: string; in: string[] };
}

export interface SectionDefinition {
  document: string;
  blocks: BlockDefinition[];
}
