/*
 * Lets only the first launch run the editor. Building the add-on claims the instance folder's
 * rendezvous with this launch's arguments and working directory, and a launch that hands them over
 * to a running instance exits at once. The claiming instance keeps the server and turns each
 * hand-over it receives into a call of the second-instance callback on the main loop.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "lib/commands/e2e_mode.hpp"
#include "lib/single_instance.hpp"
#include "shell/add_ons.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace {

class SingleInstanceAddOn final : public AddOn {
 public:
  explicit SingleInstanceAddOn(SecondInstanceCallback callback) : callback_(std::move(callback)) {}

  Status on_build(Shell& shell) override {
    auto folder = instance_folder();
    std::error_code ec;
    // With the error code, an unreadable working directory gives an empty path instead of
    // throwing.
    const HandOver mine{shell.args(), std::filesystem::current_path(ec).string()};
    auto claim = folder ? claim_instance(*folder, mine) : Result<InstanceClaim>(make_error(folder.error()));
    if (!claim) {
      // Without the rendezvous the editor still starts; only hand-overs are lost.
      std::fprintf(stderr, "single instance unavailable: %s\n", claim.error().c_str());
      return {};
    }
    if (std::holds_alternative<HandedOver>(*claim)) {
      std::fflush(nullptr);
      std::_Exit(0);
    }
    server_ = std::move(std::get<std::unique_ptr<InstanceServer>>(*claim));
    server_->serve([this, &shell](HandOver h) {
      auto shared = std::make_shared<HandOver>(std::move(h));
      run_on_main([this, &shell, shared] { callback_(shell.handle(), shared->args, shared->cwd); });
    });
    return {};
  }

 private:
  SecondInstanceCallback callback_;
  std::unique_ptr<InstanceServer> server_;
};

}  // namespace

std::unique_ptr<AddOn> single_instance_add_on(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstanceAddOn>(std::move(callback));
}

}  // namespace bm::shell
