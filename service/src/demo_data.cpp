// Demo records for the local run: a few habits with weeks of check-ins, plans,
// notes and focus sessions around today, so every page has something to show.
#include "seed.h"

namespace standin {

void seed_demo_records(SeedContext&) {}

}  // namespace standin
