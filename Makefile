# The two commands of the README: `make run` and `make test`. `make` alone builds build/velamo.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test test-debian13 asan-test tsan-test bench clean format package install

all: build

# The packages the target asked for need: prerequisites see the asking target's value.
DEPS_FOR = build
run: DEPS_FOR = run
test asan-test tsan-test: DEPS_FOR = test
bench: DEPS_FOR = bench
package: DEPS_FOR = package

deps:
	@scripts/install-deps.sh $(DEPS_FOR)

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program is built for a start, not the tests.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target velamo
	@VELAMO_BUILD=$(abspath $(BUILD)) scripts/run.sh

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again in a Debian 13 root kept in /var/cache/velamo/debian13 (made with
# debootstrap on the first run, updated on each): see scripts/debian13.sh.
test-debian13:
	@scripts/install-deps.sh debian13
	@scripts/debian13.sh test $(JOBS)

# The Debian package velamo_<version>_<arch>.deb, in $(BUILD).
package: build
	@cmake --build $(BUILD) --target package

# The program, its desktop entry, icons, metainfo and manual page under $(PREFIX)
# (DESTDIR is honoured).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The same tests built with address and undefined-behaviour sanitizers.
asan-test: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DVELAMO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The capture, platform and end-to-end tests built with the thread sanitizer.
tsan-test: deps
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DVELAMO_TSAN=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L '^(capture|platform|e2e)$$'

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELAMO_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@scripts/bench.sh $(BENCH_BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD)
