# Entry points: make test (what CI runs; its tests include the layer check), make demo, make install,
# make sanitize, make tsan, make bench, make fuzz.
JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja
SAN_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all
FUZZ_FLAGS = -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
FUZZ_TIME ?= 30
# What leaks the address sanitizer lets pass: the memory system libraries keep to the process's end.
# The sanitized builds run their host program (the manual's picture of the editor) and their tests
# with it, without the sanitizer's list of the suppressions used, which would end the error output
# that rows compare word for word.
LSAN_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

PREFIX ?= /usr/local

.PHONY: test demo build build-demo configure deps install sanitize tsan bench fuzz clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build build -j $(JOBS)

# The demo runs the host and the module it loads: only they and what they link are built.
build-demo: configure
	cmake --build build -j $(JOBS) --target wavelorn_host wavelorn_module

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The host program with what it loads, and the LV2 bundle in $(PREFIX)/lib/lv2 (DESTDIR stages it),
# stripped as a package is: the build folder keeps the debug information.
install: configure
	cmake --build build -j $(JOBS) --target wavelorn_host wavelorn_lv2_bundle
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX) --strip

DEMO_DIR = $(CURDIR)/build/demo

# Renders the host's built-in test signal through the plug-in, with a few parameter moves. The
# picture is taken once the signal has ended in its silent half second: the state's 125 ms span
# (the editor's, which no parameter sets) keeps Trigger's view, which ends at the last crossing,
# within the stored second, so that it shows the wave as it played.
demo: build-demo
	@mkdir -p $(DEMO_DIR)
	@build/Tools/Host/wavelorn-host --list
	@echo
	build/Tools/Host/wavelorn-host --load-state Tools/Host/Demo/demo.state \
	  --automation Tools/Host/Demo/demo.automation \
	  --output $(DEMO_DIR)/wavelorn-demo.wav --save-state $(DEMO_DIR)/wavelorn-demo.state \
	  --curves $(DEMO_DIR)/wavelorn-demo-curves.csv \
	  --snapshot $(DEMO_DIR)/wavelorn-demo-editor.png --snapshot-periods 100
	@echo
	@echo "Demo outputs are in $(DEMO_DIR)"

sanitize: deps
	cmake -S . -B build-sanitize $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DZENTU_BUILD_BENCHMARKS=OFF \
	  -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" -DCMAKE_C_FLAGS="$(SAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)"
	$(LSAN_ENV) cmake --build build-sanitize -j $(JOBS)
	$(LSAN_ENV) ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZENTU_BUILD_BENCHMARKS=OFF -DZENTU_ALLOC_TESTS=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
	cmake --build build-tsan -j $(JOBS)
	TSAN_OPTIONS=suppressions=$(CURDIR)/scripts/tsan.supp \
	  ctest --test-dir build-tsan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZENTU_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/Benchmarks/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

fuzz: deps
	cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZENTU_BUILD_TESTS=OFF -DZENTU_BUILD_BENCHMARKS=OFF -DENABLE_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
	$(LSAN_ENV) cmake --build build-fuzz -j $(JOBS)
	@# New inputs go to build-fuzz/corpus/<name>; the seeds in Fuzz/corpus/<name> are only read.
	@# Every target runs even when one before it failed; the failures are named at the end.
	@failed=""; for f in build-fuzz/Fuzz/fuzz_*; do [ -x "$$f" ] || exit 1; n=$${f##*/fuzz_}; args=""; \
	  if [ -d Fuzz/corpus/$$n ]; then mkdir -p build-fuzz/corpus/$$n; args="build-fuzz/corpus/$$n Fuzz/corpus/$$n"; fi; \
	  if [ -f Fuzz/$$n.dict ]; then args="$$args -dict=Fuzz/$$n.dict"; fi; \
	  echo "== fuzz_$$n"; "$$f" -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=2048 $$args || failed="$$failed fuzz_$$n"; \
	  done; if [ -n "$$failed" ]; then echo "failed:$$failed"; exit 1; fi

clean:
	rm -rf build build-sanitize build-tsan build-bench build-fuzz
