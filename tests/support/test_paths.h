#pragma once

#include <QString>

// Where the test fixtures and the test programs lie, found from the running
// program rather than compiled in: no build path in the objects, so the
// compiler cache serves a fresh clone at another path as well.
namespace TestPaths {

// tests/fixtures of the source tree (the build's tests folder links to it),
// joined with `relative` when given.
QString fixture(const QString &relative = {});

// A file of the source tree, by its path from the tree's top.
QString source(const QString &relative);

// A program of the build that lies beside the running one.
QString siblingProgram(const QString &name);

} // namespace TestPaths
