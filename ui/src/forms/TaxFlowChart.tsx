// Where the tax comes from: income tax and other taxes, less credits, make the total tax;
// payments against it leave the refund or the amount owed. A picture of the summary's figures
// for sighted users; the figures themselves stay in the summary table for screen readers.
import { Group } from '@visx/group';
import { scaleBand, scaleLinear } from '@visx/scale';
import { Bar } from '@visx/shape';
import { Text } from '@visx/text';
import { lineValue, wholeDollars, type FederalReturn } from './returnComputation';

interface Step {
  name: string;
  // [start, end] of the bar: a floating bar shows a step up or down from the running total.
  span: [number, number];
  amount: number;
  tone: 'tax' | 'credit' | 'payment' | 'refund' | 'owed';
}

// The steps from zero to the total tax, then the payments against it.
export function taxFlowSteps(federal: FederalReturn): Step[] {
  const items = federal.lineItems ?? [];
  const sumOf = (match: (line: string) => boolean) => {
    const seen = new Set<string>();
    return items.reduce((total, item) => {
      if (!match(item.line) || seen.has(item.line) || typeof item.value !== 'number') return total;
      seen.add(item.line);
      return total + item.value;
    }, 0);
  };
  // Income tax: line 16 and the alternative minimum tax (line 17).
  const incomeTax = (lineValue(federal, '16') ?? 0) + sumOf((line) => line === '17-AMT');
  // Other taxes: line 23, or the Schedule 2 taxes the computation lists one by one.
  const otherTaxes =
    lineValue(federal, '23') ?? sumOf((line) => line === 'SE-12' || (line.startsWith('17-') && line !== '17-AMT'));
  const totalTax = federal.totalTax ?? incomeTax + otherTaxes;
  // Credits: line 21, or what brings the taxes down to the total tax.
  const credits = lineValue(federal, '21') ?? Math.max(0, incomeTax + otherTaxes - totalTax);
  const payments = federal.totalPayments ?? 0;
  const outcome = federal.refundOrOwed ?? payments - totalTax;
  const afterCredits = Math.max(0, incomeTax - credits);
  const steps: Step[] = [
    { name: 'Income tax', span: [0, incomeTax], amount: incomeTax, tone: 'tax' },
    { name: 'Credits', span: [afterCredits, incomeTax], amount: -credits, tone: 'credit' },
    { name: 'Other taxes', span: [afterCredits, afterCredits + otherTaxes], amount: otherTaxes, tone: 'tax' },
    { name: 'Total tax', span: [0, totalTax], amount: totalTax, tone: 'tax' },
    { name: 'Payments', span: [0, payments], amount: payments, tone: 'payment' },
  ];
  steps.push(
    outcome >= 0
      ? { name: 'Refund', span: [totalTax, payments], amount: outcome, tone: 'refund' }
      : { name: 'Amount owed', span: [payments, totalTax], amount: -outcome, tone: 'owed' },
  );
  return steps;
}

const TONE_COLOUR: Record<Step['tone'], string> = {
  tax: 'var(--chart-tax)',
  credit: 'var(--chart-credit)',
  payment: 'var(--chart-payment)',
  refund: 'var(--chart-refund)',
  owed: 'var(--chart-owed)',
};

const WIDTH = 260;
const ROW = 26;
const LABEL_WIDTH = 84;
const AMOUNT_WIDTH = 64;

export function TaxFlowChart({ federal }: { federal: FederalReturn }) {
  const steps = taxFlowSteps(federal);
  const height = steps.length * ROW;
  const largest = Math.max(1, ...steps.map((step) => Math.max(...step.span)));
  const x = scaleLinear<number>({ domain: [0, largest], range: [0, WIDTH - LABEL_WIDTH - AMOUNT_WIDTH] });
  const y = scaleBand<string>({ domain: steps.map((step) => step.name), range: [0, height], padding: 0.25 });
  return (
    <figure className="tax-flow-chart" aria-hidden="true" data-testid="tax-flow-chart">
      <figcaption>Where your tax comes from</figcaption>
      <svg width="100%" viewBox={`0 0 ${WIDTH} ${height}`} role="presentation">
        {steps.map((step) => {
          const top = y(step.name) ?? 0;
          const [from, to] = step.span;
          const barWidth = Math.max(1, x(Math.abs(to - from)));
          return (
            <Group key={step.name} top={top}>
              <Text x={0} y={y.bandwidth() / 2} verticalAnchor="middle" fontSize={11} fill="var(--muted)">
                {step.name}
              </Text>
              <Bar
                x={LABEL_WIDTH + x(Math.min(from, to))}
                y={0}
                width={barWidth}
                height={y.bandwidth()}
                rx={3}
                fill={TONE_COLOUR[step.tone]}
              />
              <Text
                x={LABEL_WIDTH + x(Math.min(from, to)) + barWidth + 4}
                y={y.bandwidth() / 2}
                verticalAnchor="middle"
                fontSize={11}
                fill="var(--text)"
              >
                {wholeDollars(step.amount)}
              </Text>
            </Group>
          );
        })}
      </svg>
    </figure>
  );
}
