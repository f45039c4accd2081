#pragma once

namespace velora::bench {

class BenchShops;

// The employee, service and product list windows on shops of 1 000 to 10 000
// rows: "open" constructs the window, shows it and waits until its grid shows
// the rows; "reload" reloads an open window. Each beside the window's list
// query by hand (every row and column read through a QSqlQuery prepared
// once), with the time per row and the fitted growth, which must be linear.
void RegisterListWindowBenchmarks(BenchShops &shops);

} // namespace velora::bench
