#include "engine/calculators/schedule_k1.h"

#include "core/money.h"
#include "engine/describe.h"

namespace ombrel {

K1SummaryResult computeK1Summary(const std::vector<ScheduleK1>& entries) {
  K1SummaryResult result;
  K1SummaryOutput& out = result.output;
  double ordinary = 0;
  double rental = 0;
  double guaranteed = 0;
  double earnings = 0;
  double primaryEarnings = 0;
  double spouseEarnings = 0;
  double qbi = 0;

  int position = 0;
  for (const ScheduleK1& k1 : entries) {
    ++position;
    const double o = k1.ordinaryBusinessIncome.value_or(0.0);
    const double r = k1.netRentalRealEstateIncome.value_or(0.0);
    const double g = k1.guaranteedPayments.value_or(0.0);
    ordinary += o;
    rental += r;
    guaranteed += g;

    // A limited partner's distributive share is not self-employment income, only payments for
    // services are (IRC §1402(a)(13)); S-corporation and trust income never is.
    double se = 0;
    if (k1.entityType == "partnership") {
      if (k1.selfEmploymentEarnings) {
        se = *k1.selfEmploymentEarnings;
      } else if (k1.isLimitedPartner) {
        se = g;
      } else {
        se = o + g;
      }
    }
    earnings += se;
    (k1.isSpouse ? spouseEarnings : primaryEarnings) += se;
    const double entityQbi = k1.section199AIncome.value_or(o);
    qbi += entityQbi;

    K1EntityResult entity;
    entity.entityName = k1.entityName.value_or("K-1 #" + std::to_string(position));
    entity.entityType = k1.entityType;
    entity.isSpouse = k1.isSpouse;
    entity.selfEmploymentEarnings = cents(se);
    entity.qualifiedBusinessIncome = cents(entityQbi);
    entity.w2WagesPaid = cents(k1.w2WagesPaid.value_or(0.0));
    entity.ubiaQualifiedProperty = cents(k1.ubiaQualifiedProperty.value_or(0.0));
    out.entities.push_back(std::move(entity));
  }

  out.ordinaryBusinessIncome = cents(ordinary);
  out.netRentalRealEstateIncome = cents(rental);
  out.guaranteedPayments = cents(guaranteed);
  out.nonRentalScheduleEIncome = cents(ordinary + guaranteed);
  out.selfEmploymentEarnings = cents(earnings);
  out.primarySelfEmploymentEarnings = cents(primaryEarnings);
  out.spouseSelfEmploymentEarnings = cents(spouseEarnings);
  out.qualifiedBusinessIncome = cents(qbi);

  const auto add = [&](const char* line, const char* description, double value) {
    if (value != 0) result.lineItems.push_back({line, description, value});
  };
  add("K1-1", "Schedule K-1 box 1: ordinary business income (Schedule E line 28)", out.ordinaryBusinessIncome);
  add("K1-4c", "Schedule K-1 box 4c: guaranteed payments (Schedule E line 28)", out.guaranteedPayments);
  add("K1-2", "Schedule K-1 box 2: net rental real estate income — passive (IRC §469)", out.netRentalRealEstateIncome);
  add("K1-14A", "Schedule K-1 box 14 code A: net earnings from self-employment", out.selfEmploymentEarnings);
  add("K1-20Z", "Schedule K-1 section 199A qualified business income (Form 8995)", out.qualifiedBusinessIncome);
  return result;
}

Json toJson(const K1SummaryOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
