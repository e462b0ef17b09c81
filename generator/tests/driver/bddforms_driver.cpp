// bddforms_driver: shows the BDD simulation panels and prints what their
// polls give, for the window tests run under xvfb-run.
//
//   bddforms_driver input|both
#include "bddforms.h"

#include <iostream>

namespace {

// The literals of a cube, as "v0 !v1 ..." in order.
String literals(bddpp_manager& m, const bdd& cube) {
    std::vector<int> values(static_cast<size_t>(m.Nb_vars()), 2);
    if (!m.Bdd_is_tautology(cube, 1)) m.Bdd_to_literals(cube, values.data());
    String text;
    for (int i = 0; i < m.Nb_vars(); ++i) {
        if (values[static_cast<size_t>(i)] == 2) continue;
        if (!text.empty()) text += " ";
        text += (values[static_cast<size_t>(i)] ? "" : "!") + m.Name_var_by_index(i);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !fl_display_available()) {
        std::cerr << "usage: bddforms_driver input|both (with a display)\n";
        return 2;
    }
    const String kind = argv[1];
    bddpp_manager m;
    std::vector<bdd> v;
    for (int i = 0; i < 25; ++i) v.push_back(m.New_var_last("v" + long2S(i)));
    OFD_bdd_simulator_input inputs(&m, 300);
    inputs.window->position(0, 0);
    inputs.add(v[0]);
    inputs.add(v[1]);
    OFD_bdd_simulator_output* outputs = nullptr;
    if (kind == "both") {
        outputs = new OFD_bdd_simulator_output(&m, 405, "Outputs");
        outputs->window->position(450, 0);
        for (const bdd& x : v) outputs->add(x);
    }
    std::cout << "shown" << std::endl;
    int init = 0, quit = 0;
    for (;;) {
        bdd step = inputs.check(&init, &quit);
        if (quit) break;
        if (init) std::cout << "init" << std::endl;
        if (!step.node()) {
            Fl::wait(0.01);  // nothing read: wait a little for the user
            continue;
        }
        std::cout << "go " << literals(m, step);
        if (outputs) {
            outputs->bdds_eval(step);
            std::cout << " page " << outputs->page << " v0 " << outputs->bdd_true(v[0]);
        }
        std::cout << std::endl;
    }
    delete outputs;
    std::cout << "quit" << std::endl;
    return 0;
}
