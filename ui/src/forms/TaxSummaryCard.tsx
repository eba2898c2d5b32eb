// The live tax summary beside the review sections; its figures arrive with the review screens.
export function TaxSummaryCard() {
  return (
    <div className="tax-summary-card" aria-label="Tax summary">
      <h3>Tax Summary</h3>
      <p>Your refund or amount owed will show here.</p>
    </div>
  );
}
