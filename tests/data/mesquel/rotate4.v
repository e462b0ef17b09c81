// A 4-bit register that starts at 1010 and, on each rising clock edge
// while en is high, rotates one place towards its most significant bit.
module rotate4(input clk, input en, output [3:0] q);
  reg [3:0] r = 4'b1010;
  always @(posedge clk)
    if (en) r <= {r[2:0], r[3]};
  assign q = r;
endmodule
