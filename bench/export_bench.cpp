// The "Generate Tax Return" export of a household whose packet holds six or more forms: load
// and compute, fill and merge the IRS PDFs, write the folder. The user waits for it with the
// dialog open, so it should stay well under a second.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "forms/field_maps.h"
#include "forms/form_assets.h"
#include "forms/form_packet.h"
#include "frame/workspace_store.h"
#include "workflows/return_export.h"

namespace {

namespace fs = std::filesystem;

std::string scratch(const std::string& name) {
  const auto path = fs::temp_directory_path() / ("ombrel-export-bench-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(path);
  fs::create_directories(path);
  return path.string();
}

// A private copy of the fixture household (W-2, interest from two banks, the spouse's business,
// a child): Form 1040 with Schedules 1, 2, B, C, SE and 8812.
std::string householdCopy() {
  const std::string root = scratch("workspace");
  fs::copy(std::string(OMBREL_FIXTURES_DIR) + "/forms/household", root, fs::copy_options::recursive);
  return root;
}

// One timed export per iteration of a private copy of a fixture household; the folder is removed
// untimed between runs so that each run writes a new one.
void exportFixture(benchmark::State& state, const std::string& fixture, const std::string& name) {
  const std::string root = scratch("workspace-" + name);
  fs::copy(std::string(OMBREL_FIXTURES_DIR) + "/" + fixture, root, fs::copy_options::recursive);
  const std::string out = scratch("out-" + name);
  const ombrel::WorkspaceStore store(root);
  std::size_t files = 0;
  for (auto _ : state) {
    auto result = ombrel::generateReturn(store, out);
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    files = result->files.size();
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
  fs::remove_all(root);
  fs::remove_all(out);
}

// The fixture household (W-2, interest from two banks, the spouse's business, a child): Form 1040
// with Schedules 1, 2, B, C, SE and 8812.
void BM_FullServiceExport_Household(benchmark::State& state) {
  exportFixture(state, "forms/household", "household");
}
BENCHMARK(BM_FullServiceExport_Household)->Unit(benchmark::kMillisecond);

// The household of thirty documents (wages of both spouses, interest, dividends, brokerage
// sales, a business, two rentals, K-1s, retirement, social security, gambling, HSA, education
// and marketplace coverage): the largest packet a fixture produces.
void BM_FullServiceExport_ThirtyDocuments(benchmark::State& state) {
  exportFixture(state, "input/household-30", "thirty");
}
BENCHMARK(BM_FullServiceExport_ThirtyDocuments)->Unit(benchmark::kMillisecond);

// The same export over the folder of an earlier run: the earlier files are carried over and the
// two folders swapped.
void BM_FullServiceExport_OverEarlierExport(benchmark::State& state) {
  const std::string root = householdCopy();
  const std::string out = scratch("again");
  const ombrel::WorkspaceStore store(root);
  for (auto _ : state) {
    if (auto result = ombrel::generateReturn(store, out); !result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
  }
  fs::remove_all(root);
  fs::remove_all(out);
}
BENCHMARK(BM_FullServiceExport_OverEarlierExport)->Unit(benchmark::kMillisecond);

// The packet alone: fill and merge the six forms from a fixed set of line items.
void BM_FillPacket_SixForms(benchmark::State& state) {
  ombrel::FormPacketRequest request;
  for (const char* key : {"f1040", "f1040s1", "f1040s2", "f1040sb", "f1040sc", "f1040sse"}) {
    request.formBytes[key] = std::string(*ombrel::bundledForm(ombrel::findPacketForm(key)->fileName));
  }
  request.lineItems = {{"C-1", "Schedule C: Rivera Design — gross receipts", 48000},
                       {"C-28", "Schedule C: Rivera Design — total expenses", 12000},
                       {"C-31", "Schedule C: Rivera Design — net profit (loss)", 36000},
                       {"C-total", "Schedule C: total", 36000},
                       {"1a", "Wages", 72000},
                       {"2b", "Taxable interest", 1750},
                       {"B-1", "Schedule B: interest from First Federal Bank", 1400},
                       {"B-1", "Schedule B: interest from Coastal Credit Union", 350},
                       {"B-4", "Schedule B: total interest income", 1750},
                       {"8", "Additional income", 36000},
                       {"10-SE", "Deductible part of self-employment tax", 2543},
                       {"11", "AGI", 104000},
                       {"SE-12", "Self-employment tax", 5087},
                       {"24", "Total tax", 14000},
                       {"33", "Total payments", 10400},
                       {"37", "Amount you owe", 3600}};
  request.taxpayer = {"Dana", "Rivera", "123-45-6789"};
  request.spouse = ombrel::PacketPerson{"Sam", "Rivera", "987-65-4321"};
  request.filingStatus = ombrel::FilingStatus::Mfj;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto packet = ombrel::fillFormPacket(request);
    bytes = packet ? packet->pdf.size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pdfBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FillPacket_SixForms)->Unit(benchmark::kMillisecond);

// One Schedule C per business, for a household with many businesses: each copy shares the parsed
// form, so time and memory grow by a copy's fields. The counter is the merged PDF's size.
void BM_FillPacket_ScheduleCPerBusiness(benchmark::State& state) {
  const auto businesses = static_cast<int>(state.range(0));
  ombrel::FormPacketRequest request;
  for (const char* key : {"f1040", "f1040sc"}) {
    request.formBytes[key] = std::string(*ombrel::bundledForm(ombrel::findPacketForm(key)->fileName));
  }
  for (int b = 0; b < businesses; ++b) {
    const std::string name = "Schedule C: Business " + std::to_string(b + 1) + " — ";
    request.lineItems.push_back({"C-1", name + "gross receipts", 10000.0 + b});
    request.lineItems.push_back({"C-28", name + "total expenses", 2000});
    request.lineItems.push_back({"C-31", name + "net profit (loss)", 8000.0 + b});
    request.businesses.push_back({"Consulting", "541600", "Business " + std::to_string(b + 1), "", "", "", "cash"});
    request.businessOwnedBySpouse.push_back(b % 2 == 1);
  }
  request.taxpayer = {"Dana", "Rivera", "123-45-6789"};
  request.spouse = ombrel::PacketPerson{"Sam", "Rivera", "987-65-4321"};
  request.filingStatus = ombrel::FilingStatus::Mfj;
  std::size_t bytes = 0;
  std::size_t copies = 0;
  for (auto _ : state) {
    auto packet = ombrel::fillFormPacket(request);
    bytes = packet ? packet->pdf.size() : 0;
    copies = packet ? packet->formKeys.size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pdfBytes"] = static_cast<double>(bytes);
  state.counters["forms"] = static_cast<double>(copies);
}
BENCHMARK(BM_FillPacket_ScheduleCPerBusiness)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
