// korvane_host_manifest BROWSER HOST_PATH: prints the host's manifest for
// BROWSER (chromium or firefox), for the installation to put in place.
#include <iostream>
#include <string>

#include "native_host/HostManifest.h"

int main(int argc, char** argv) {
  using korvane::native_host::ManifestBrowser;
  const std::string browser = argc == 3 ? argv[1] : "";
  if (browser != "chromium" && browser != "firefox") {
    std::cerr << "usage: korvane_host_manifest chromium|firefox HOST_PATH\n";
    return 2;
  }
  std::cout << korvane::native_host::HostManifestText(
      browser == "chromium" ? ManifestBrowser::Chromium : ManifestBrowser::Firefox, argv[2]);
  return 0;
}
