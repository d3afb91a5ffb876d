# The test command's two builds, sourced by scripts/test.sh. They have folders
# of their own: the quick start's build/release is a user's plain build
# (warnings are no errors there, a broken invariant makes the operation
# refuse) and is never configured anew by the test command.
#   build/check    optimised, warnings are errors, a broken invariant stops the program, benchmarks built
#   build/asan     Clang, AddressSanitizer + UndefinedBehaviorSanitizer; the libraries at -O1, line tables
#                  for the sanitizers' stack traces, and the fuzzer's coverage: the fuzz targets are
#                  built there too, on the libraries its tests run
# In both the tests' own code is compiled at -O0 (cmake/Zarvento.cmake); the libraries keep the build's
# optimisation.
release_options=(-DZARVENTO_WERROR=ON -DZARVENTO_STRICT_INVARIANTS=ON -DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DZARVENTO_BENCH=ON)
asan_options=(-DCMAKE_CXX_COMPILER=clang++-14 -DZARVENTO_WERROR=ON -DZARVENTO_STRICT_INVARIANTS=ON
              -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DZARVENTO_SANITIZE=ON -DZARVENTO_FUZZ=ON
              -DZARVENTO_BENCH=OFF)
