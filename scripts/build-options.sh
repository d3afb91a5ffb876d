# The test command's two builds, sourced by scripts/test.sh and by the quick
# start (scripts/run-example.sh), which builds in the same build/release so
# that the test command goes on from the quick start's objects instead of
# configuring the folder anew and building it all again.
#   build/release  optimised, warnings are errors, a broken invariant stops the program, benchmarks built
#   build/asan     AddressSanitizer + UndefinedBehaviorSanitizer; the libraries at -O1, line tables for
#                  the sanitizers' stack traces
# In both the tests' own code is compiled at -O0 (cmake/Zarvento.cmake); the libraries keep the build's
# optimisation.
release_options=(-DZARVENTO_WERROR=ON -DZARVENTO_STRICT_INVARIANTS=ON -DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DZARVENTO_BENCH=ON)
asan_options=(-DZARVENTO_WERROR=ON -DZARVENTO_STRICT_INVARIANTS=ON -DCMAKE_BUILD_TYPE=Debug
              -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DZARVENTO_SANITIZE=ON -DZARVENTO_BENCH=OFF)
