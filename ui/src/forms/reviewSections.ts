// The return review's sections, in the order the user walks through them.

export interface ReviewSection {
  id: string;
  title: string;
  icon: string;
  description: string;
}

export const REVIEW_SECTIONS: readonly ReviewSection[] = [
  {
    id: 'personal',
    title: 'Personal Information',
    icon: '👤',
    description: 'Filing status, dependents, and personal details',
  },
  { id: 'income', title: 'Income', icon: '💰', description: 'W-2s, 1099s, business and rental income' },
  {
    id: 'capital-gains',
    title: 'Capital Gains',
    icon: '📈',
    description: '1099-B brokerage transactions → Form 8949 / Schedule D',
  },
  { id: 'gambling', title: 'Gambling', icon: '🎲', description: 'W-2G winnings → Schedule 1 line 8b' },
  {
    id: 'adjustments',
    title: 'Adjustments',
    icon: '📝',
    description: 'HSA, retirement contributions, student loan interest',
  },
  { id: 'deductions', title: 'Deductions', icon: '✂️', description: 'Standard vs itemized deduction comparison' },
  { id: 'credits', title: 'Credits', icon: '✨', description: 'Child tax credit, education credits, energy credits' },
  { id: 'tax', title: 'Tax Computation', icon: '🧮', description: 'Line-by-line Form 1040 calculation' },
  {
    id: 'payments',
    title: 'Payments & Refund',
    icon: '💳',
    description: 'Withholdings, estimated payments, refund or balance due',
  },
  {
    id: 'state',
    title: 'State Return',
    icon: '🏛️',
    description: 'Resident-state return computed from your federal figures',
  },
  { id: 'review', title: 'Review & Export', icon: '📋', description: 'Final review of all forms and export' },
];

export function sectionIndex(id: string): number {
  return REVIEW_SECTIONS.findIndex((section) => section.id === id);
}

// Topics the AI Tax Advisor may ask to open, mapped onto the section that holds them.
const ADVISOR_TOPICS: Record<string, string> = {
  'self-employment': 'income',
  investments: 'capital-gains',
  // The profile's other sections have no review section of their own name.
  rental: 'income',
  retirement: 'income',
  hsa: 'adjustments',
};

export function sectionForAdvisorTopic(topic: string): string {
  return ADVISOR_TOPICS[topic] ?? topic;
}
