#pragma once
// The K-1 summary: partnership, S-corporation and trust K-1 amounts as they reach Schedule E
// part II, Schedule SE and Form 8995.

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"

namespace ombrel {

struct K1EntityResult {
  std::string entityName;  // "K-1 #{position}" (from 1) when the entry names none
  std::string entityType;
  bool isSpouse = false;
  double selfEmploymentEarnings = 0;
  double qualifiedBusinessIncome = 0;
  double w2WagesPaid = 0;
  double ubiaQualifiedProperty = 0;
};

struct K1SummaryOutput {
  double ordinaryBusinessIncome = 0;     // box 1
  double netRentalRealEstateIncome = 0;  // box 2 (passive)
  double guaranteedPayments = 0;         // box 4c
  double nonRentalScheduleEIncome = 0;   // ordinary income + guaranteed payments
  double selfEmploymentEarnings = 0;     // box 14 code A, partnerships only
  double primarySelfEmploymentEarnings = 0;
  double spouseSelfEmploymentEarnings = 0;
  double qualifiedBusinessIncome = 0;  // section 199A
  std::vector<K1EntityResult> entities;
};

struct K1SummaryResult {
  K1SummaryOutput output;
  LineItems lineItems;  // "K1-1", "K1-4c", "K1-2", "K1-14A", "K1-20Z", each only when not 0
};

// Pure; uses no year amounts. Only partnership K-1s carry self-employment earnings: the
// reported box 14 code A when given, else the guaranteed payments of a limited partner, else
// ordinary income plus guaranteed payments. S-corporation and trust income never does.
// Qualified business income is the section 199A amount when given, else the ordinary income.
// Rounds totals and per-entity amounts to cents.
K1SummaryResult computeK1Summary(const std::vector<ScheduleK1>& entries);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, K1EntityResult& r) {
  v.text("entityName", r.entityName);
  v.text("entityType", r.entityType);
  v.boolean("isSpouse", r.isSpouse);
  v.number("selfEmploymentEarnings", r.selfEmploymentEarnings);
  v.number("qualifiedBusinessIncome", r.qualifiedBusinessIncome);
  v.number("w2WagesPaid", r.w2WagesPaid);
  v.number("ubiaQualifiedProperty", r.ubiaQualifiedProperty);
}

template <class V>
void describe(V& v, K1SummaryOutput& r) {
  v.number("ordinaryBusinessIncome", r.ordinaryBusinessIncome);
  v.number("netRentalRealEstateIncome", r.netRentalRealEstateIncome);
  v.number("guaranteedPayments", r.guaranteedPayments);
  v.number("nonRentalScheduleEIncome", r.nonRentalScheduleEIncome);
  v.number("selfEmploymentEarnings", r.selfEmploymentEarnings);
  v.number("primarySelfEmploymentEarnings", r.primarySelfEmploymentEarnings);
  v.number("spouseSelfEmploymentEarnings", r.spouseSelfEmploymentEarnings);
  v.number("qualifiedBusinessIncome", r.qualifiedBusinessIncome);
  v.list("entities", r.entities);
}

// The output under its record's key names.
Json toJson(const K1SummaryOutput& output);

}  // namespace ombrel
